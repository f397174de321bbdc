#include "app/Localisation.h"

namespace korvane::app {

// The string table and its translations land with the action list; until then there is
// nothing to translate.
bool writeLanguageTemplate() { return true; }
void loadLanguageFile() {}

}  // namespace korvane::app
