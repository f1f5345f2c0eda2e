// placeholder: replaced by the module's implementation
#include "door/text_file.h"
#include "door/door_error.h"
// This constructor always throws and so never yields an object; callers must be ready for a
// DoorError with code 53.
TextFile::TextFile(const std::string&) { throw DoorError{53}; }
TextFile::~TextFile() = default;
bool TextFile::atEnd() { return true; }
void TextFile::readTextLine(std::string& line) { line.clear(); }
std::string TextFile::readTextLine() { return {}; }
void TextFile::close() {}
bool TextFile::fill() { return false; }
