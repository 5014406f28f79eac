// The language library's lookups over the machine's code blocks and their function names.
#include "libraries/languagelibrary/languagelibrary.h"

#include "libraries/functiontable.h"
#include "vm/velvm.h"

LanguageLibrary* LanguageLibrary::instance = nullptr;

LanguageLibrary::LanguageLibrary(VelVM* vm) : vm(vm) { instance = this; }

LanguageLibrary::~LanguageLibrary() {
    if (instance == this) instance = nullptr;
}

namespace {

const std::vector<vmCodeBlock>& codeBlocks() { return LanguageLibrary::instance->vm->codeBlocks; }

// An untyped function reference: the user function's index + 1, 0 when the block has none.
int functionIn(const vmCodeBlock& block, const std::string& lowerName) {
    auto found = block.functionNames.find(lowerName);
    return found == block.functionNames.end() ? 0 : found->second + 1;
}

// Block 0, the main program, is never the answer.
void fnGetCodeBlockByName(IDLL_Vornic_Runtime& rt) {
    const std::vector<vmCodeBlock>& blocks = codeBlocks();
    const char* name = rt.getStringParam(1);
    int index = 0;
    for (std::size_t i = 1; i < blocks.size() && index == 0; ++i)
        if (blocks[i].hasName(name)) index = int(i);
    rt.setIntResult(index);
}

// The first block, from the main program on, that has a function of the name.
void fnGetFunctionByName(IDLL_Vornic_Runtime& rt) {
    const std::string name = toLowerCase(rt.getStringParam(1));
    int reference = 0;
    for (const vmCodeBlock& block : codeBlocks())
        if ((reference = functionIn(block, name)) != 0) break;
    rt.setIntResult(reference);
}

void fnGetFunctionByNameInBlock(IDLL_Vornic_Runtime& rt) {
    const int block = rt.getIntParam(1);
    if (!LanguageLibrary::instance->vm->isCodeBlockIndexValid(block)) {
        rt.functionError("Invalid code block index");
        return;
    }
    rt.setIntResult(functionIn(codeBlocks()[std::size_t(block)], toLowerCase(rt.getStringParam(2))));
}

const FunctionRow functions[] = {
    {"getcodeblockbyname", fnGetCodeBlockByName, DLL_BASIC_INT, "s"},
    {"getfunctionbyname", fnGetFunctionByName, DLL_BASIC_FUNC_REF, "s"},
    {"getfunctionbyname", fnGetFunctionByNameInBlock, DLL_BASIC_FUNC_REF, "si"},
};

}  // namespace

bool LanguageLibrary::load(IDLL_Vornic_FunctionRegistry& registry, bool /*flag*/) {
    registerFunctionRows(registry, functions);
    return true;
}
