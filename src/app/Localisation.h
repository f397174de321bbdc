#pragma once
// The language file beside the program: written as a template by "/savelangfile", read at start.

namespace korvane::app {

// Writes the template of every translatable text; false when the file cannot be written.
bool writeLanguageTemplate();
// Loads the language file when there is one; a missing or bad file changes nothing.
void loadLanguageFile();

}  // namespace korvane::app
