// Signature tips built from the function specifications the compiler resolves calls with.
#include "ide/functionsignature.h"

#include <QStringList>
#include <vector>

#include "base/qt/qtstrings.h"
#include "compiler/velbasiccompiler.h"
#include "vm/compfuncspec.h"
#include "vm/pluginmanager.h"
#include "vm/vmtypelibrary.h"

namespace {

// More overloads than anyone reads in one tip.
constexpr int maxCandidates = 256;

// Callers pass only fixed literals, so the word is not HTML-escaped.
QString keyword(const char* word) {
    return QString("<span style=\"color:blue\">") + word + "</span>";
}

// Pointer levels come first as escaped ampersands, then the base name, then one pair of
// parentheses per array level, dims[arrayLevel-1] first: an integer with arrayLevel 2, dims[0] 3,
// dims[1] 5 and no pointer gives integer(4)(2).
QString typeText(const vmValType& type, const vmTypeLibrary& types) {
    QString text;
    for (int i = 0; i < type.pointerLevel; ++i) text += "&amp;";
    switch (type.basicType) {
    case VTP_INT: text += keyword("integer"); break;
    case VTP_REAL: text += keyword("single"); break;
    case VTP_STRING: text += keyword("string"); break;
    case VTP_NULL: text += keyword("null"); break;
    case VTP_FUNC_PTR:
    case VTP_UNTYPED_FUNC_PTR: text += keyword("function"); break;
    case VTP_VOID: break;
    default:
        // Any other value indexes the type library's structures; one outside that vector prints
        // UNKNOWN TYPE instead of reading past its end.
        if (type.basicType >= 0 && size_t(type.basicType) < types.structures.size())
            text += fromStdStringLatin1(types.structures[size_t(type.basicType)].name).toHtmlEscaped();
        else
            text += "UNKNOWN TYPE";
    }
    // An array held by reference has no bounds of its own to show.
    const bool byValue = type.pointerLevel - (type.byRef ? 1 : 0) == 0;
    // With pointerLevel 1 and byRef set, byValue is still true and the bounds show; a size of zero
    // or less shows empty parentheses.
    for (int i = int(type.arrayLevel) - 1; i >= 0; --i) {
        text += "(";
        if (byValue && type.dims[i] > 0) text += QString::number(type.dims[i] - 1);
        text += ")";
    }
    return text;
}

QString candidateText(const compFuncSpec& spec, const QString& name, int parameterIndex,
                      const vmTypeLibrary& types) {
    QString text = "<nobr>" + keyword(spec.hasReturnValue ? "function" : "sub") + " " +
                   "<span style=\"color:red\">" + name.toHtmlEscaped() + "</span>(";
    for (size_t i = 0; i < spec.params.size(); ++i) {
        if (i > 0) text += ", ";
        QString param = typeText(spec.params[i], types);
        // A parameterIndex that is negative or past the last parameter bolds nothing.
        text += int(i) == parameterIndex ? "<b>" + param + "</b>" : param;
    }
    text += ")";
    if (spec.hasReturnValue) text += " " + keyword("as") + " " + typeText(spec.returnType, types);
    return text + "</nobr>";
}

}  // namespace

QString functionSignatureHtml(const VelBasicCompiler& compiler, const PluginManager& manager,
                              const vmTypeLibrary& types, const QString& name,
                              int parameterIndex) {
    // The compiler's index and the plugin manager are both searched with this Latin-1, lowercased
    // name.
    const std::string key = toLowerCase(toStdStringLatin1(name));
    std::vector<const compFuncSpec*> candidates;
    auto standard = compiler.standardFunctionIndex.equal_range(key);
    // Stops at maxCandidates and skips an index that falls outside standardFunctionSpecs.
    for (auto it = standard.first; it != standard.second && candidates.size() < maxCandidates; ++it)
        if (it->second >= 0 && size_t(it->second) < compiler.standardFunctionSpecs.size())
            candidates.push_back(&compiler.standardFunctionSpecs[size_t(it->second)]);

    std::vector<compExtFuncSpec> found(maxCandidates);
    int count = 0;
    // The limit passed is the room left: with 10 standard matches, the plugins may add at most
    // 246, and the loop below reads count entries of found.
    manager.findFunctions(key, found.data(), count, maxCandidates - int(candidates.size()));
    for (int i = 0; i < count; ++i) candidates.push_back(found[size_t(i)].spec);

    QStringList lines;
    for (const compFuncSpec* spec : candidates)
        lines << candidateText(*spec, name, parameterIndex, types);
    // With no candidates the join gives an empty string.
    return lines.join("<br/>\n");
}
