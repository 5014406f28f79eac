// The compiler's view of a raw token: names sorted into reserved words, functions and
// constants (replaced by their values), string literals marked with their "S" prefix.
#pragma once

#include "compiler/compparser.h"
#include "compiler/itokenvocabulary.h"
#include "vm/haserrorstate.h"

class compTokenClassifier {
public:
    compTokenClassifier(const ITokenVocabulary& vocabulary, bool caseSensitive)
        : vocabulary(vocabulary), caseSensitive(caseSensitive) {}

    // The next token from parser into token, classified. A reader error becomes the owner's
    // error "Parse error: " + text, is cleared in the reader, and gives false.
    bool getToken(compParser& parser, compToken& token, HasErrorState& owner, bool skipEndOfLine = false,
                  bool dataMode = false) const;

    void classify(compToken& token) const;

private:
    const ITokenVocabulary& vocabulary;
    bool caseSensitive;
};
