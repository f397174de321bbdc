#pragma once
// The language file beside the program: written as a template by "/savelangfile", read at start.

#include <functional>

#include "support/Localisation.h"

namespace korvane::app {
// What the window adds to the language template (its menus and dialogs); none on Linux.
void setLanguageTemplateResources(std::function<void(LanguageFileWriter&)> resources);

// Writes the template of every translatable text; false when the file cannot be written.
bool writeLanguageTemplate();
// Loads the language file when there is one; a missing or bad file changes nothing.
void loadLanguageFile();

}  // namespace korvane::app
