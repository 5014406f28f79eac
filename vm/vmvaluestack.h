// The value stack: the machine's operand stack of words. Strings travel on it as slots of
// the string store allocated for the purpose.
#pragma once

#include <cstdint>
#include <string>

#include "vm/vmstore.h"
#include "vm/vmwordstack.h"

class vmValueStack {
public:
    vmWordStack values;

    explicit vmValueStack(vmStore& strings) : strings(strings) {}

    void push(int32_t word) { values.push_back(word); }
    int32_t pop() {
        if (values.empty()) return 0;  // compiled code pairs every pop with a push
        int32_t word = values.back();
        values.pop_back();
        return word;
    }
    void pushString(const std::string& text) { values.push_back(strings.allocText(text)); }
    std::string popString() {
        std::string text;
        popStringInto(text);
        return text;
    }
    // popString without a copy: the slot's text moves into target, then the slot is freed.
    void popStringInto(std::string& target) { takeString(pop(), target); }
    // The text of a popped slot moved into target, the slot freed; a slot not in use gives "".
    void takeString(int32_t slot, std::string& target) {
        if (slot > 0 && strings.isValid(slot)) {
            strings.take(slot, target);
        } else {
            target.clear();
        }
    }
    size_t size() const { return values.size(); }
    bool empty() const { return values.empty(); }
    void clear() { values.clear(); }

private:
    vmStore& strings;
};
