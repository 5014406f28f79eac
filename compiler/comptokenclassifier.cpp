// Token classification in its fixed order: first match wins.
#include "compiler/comptokenclassifier.h"

#include "base/numbertext.h"
#include "vm/vmvaltype.h"

bool compTokenClassifier::getToken(compParser& parser, compToken& token, HasErrorState& owner,
                                   bool skipEndOfLine, bool dataMode) const {
    // A token that failed to read is not classified.
    parser.readToken(token, skipEndOfLine, dataMode);
    if (parser.error) {
        // The reader's error moves to the owner with a "Parse error: " prefix and is cleared in
        // the parser, so the parser's next read does not start in error.
        owner.setError("Parse error: " + parser.errorText);
        parser.error = false;
        return false;
    }
    classify(token);
    return true;
}

void compTokenClassifier::classify(compToken& token) const {
    if (token.kind == TOKEN_CONSTANT) {
        // A string constant's text gets the "S" prefix; a number constant's text is left as it was
        // read.
        if (token.valueType == VTP_STRING) token.text = "S" + token.text;
        return;
    }
    if (token.kind != TOKEN_NAME) return;

    // When the classifier is not case-sensitive, a name is lowered before every lookup, so "PRINT"
    // and "print" find the same entries. The order that follows means a reserved word wins over a
    // function of the same name. Constants are tried last, library constants before program
    // constants, and their text is replaced by the value.
    if (!caseSensitive) lowerCaseInPlace(token.text);
    const std::string& name = token.text;
    if (vocabulary.isReservedWord(name)) {
        token.kind = TOKEN_KEYWORD;
    } else if (vocabulary.isStandardFunction(name) || vocabulary.isLibraryFunction(name)) {
        token.kind = TOKEN_FUNCTION;
    } else if (vocabulary.isUserFunction(name)) {
        token.kind = TOKEN_USER_FUNCTION;
    } else if (vocabulary.isRuntimeFunction(name)) {
        token.kind = TOKEN_RUNTIME_FUNCTION;
    } else {
        compConstant constant;
        if (!vocabulary.findLibraryConstant(name, constant) && !vocabulary.findProgramConstant(name, constant))
            return;
        token.kind = TOKEN_CONSTANT;
        token.valueType = constant.basicType;
        if (constant.basicType == VTP_INT)
            token.text = intToString(constant.intValue);
        else if (constant.basicType == VTP_REAL)
            token.text = realToExactString(constant.realValue);  // the value itself, not its six-digit print
        else
            token.text = constant.text;
    }
}
