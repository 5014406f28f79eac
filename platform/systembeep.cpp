// The installable information sound.
#include "platform/systembeep.h"

#include <utility>

namespace {

// A function-local static, built at first use, so installing or playing never reaches a player not
// yet constructed.
std::function<void()>& player() {
    static std::function<void()> installed;
    return installed;
}

}  // namespace

void setInformationBeep(std::function<void()> p) { player() = std::move(p); }

void informationBeep() {
    if (player()) player()();
}
