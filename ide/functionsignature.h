// The function-signature tip of the editor: every function registered under a name, with
// its parameter and result types, as rich text.
#pragma once

#include <QString>

class PluginManager;
class VelBasicCompiler;
class vmTypeLibrary;

// One <nobr> line per candidate (the compiler's own functions first, then the libraries'),
// joined by "<br/>\n"; the parameter at parameterIndex is bold. Empty when no function has
// that name.
QString functionSignatureHtml(const VelBasicCompiler& compiler, const PluginManager& manager,
                              const vmTypeLibrary& types, const QString& name,
                              int parameterIndex);
