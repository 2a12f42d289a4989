// fopen of Windows-style names and text-mode reading (see file_open.h).
#include "compat/crt/file_open.h"

#include <cstring>
#include <string>

#include "compat/crt/paths.h"
#include "compat/crt/regular_file.h"

#undef fopen

namespace compat {
namespace {

// A text-mode reader: the file's bytes with each CR that stands before an LF left out.
struct TextReader {
  std::FILE* file;
  bool pendingCr = false;  // a CR read at the end of the last chunk, not yet known to precede LF
  off64_t position = 0;    // bytes delivered so far
};

ssize_t ReadText(void* cookie, char* buffer, size_t size) {
  auto* reader = static_cast<TextReader*>(cookie);
  size_t out = 0;
  while (out < size) {
    int c = std::fgetc(reader->file);
    if (reader->pendingCr) {
      reader->pendingCr = false;
      if (c != '\n') {
        buffer[out++] = '\r';
        if (c == EOF) break;
        if (out == size) {
          std::ungetc(c, reader->file);
          break;
        }
      }
    }
    if (c == EOF) break;
    if (c == '\r') {
      reader->pendingCr = true;
      continue;
    }
    buffer[out++] = static_cast<char>(c);
    if (c == '\n') break;  // line by line keeps fgets-style callers cheap
  }
  if (out == 0 && std::ferror(reader->file)) return -1;
  reader->position += static_cast<off64_t>(out);
  return static_cast<ssize_t>(out);
}

// Telling the position and going back to the start; other moves are refused, since positions in
// the translated text do not map to the file's bytes.
int SeekText(void* cookie, off64_t* offset, int whence) {
  auto* reader = static_cast<TextReader*>(cookie);
  if (whence == SEEK_CUR && *offset == 0) {
    *offset = reader->position;
    return 0;
  }
  if ((whence == SEEK_SET && *offset == 0) || (whence == SEEK_CUR && *offset == -reader->position)) {
    if (std::fseek(reader->file, 0, SEEK_SET) != 0) return -1;
    reader->pendingCr = false;
    reader->position = 0;
    *offset = 0;
    return 0;
  }
  return -1;
}

int CloseText(void* cookie) {
  auto* reader = static_cast<TextReader*>(cookie);
  int result = std::fclose(reader->file);
  delete reader;
  return result;
}

}  // namespace

}  // namespace compat

std::FILE* compat_fopen(const char* path, const char* mode) {
  using namespace compat;
  if (!path || !mode) return nullptr;
  std::string plainMode;
  for (const char* m = mode; *m; ++m)
    if (*m != 't') plainMode += *m;
  const bool binary = plainMode.find('b') != std::string::npos;
  const bool readOnly = plainMode == "r";
  const bool reading = plainMode.find('r') != std::string::npos && plainMode.find('+') == std::string::npos;
  const std::string resolved = reading ? ResolveReadPath(path) : ResolvePath(path);
  std::FILE* file = OpenRegularFile(resolved.c_str(), plainMode.c_str());
  if (!file || binary || !readOnly) return file;

  cookie_io_functions_t functions{};
  functions.read = ReadText;
  functions.seek = SeekText;
  functions.close = CloseText;
  auto* reader = new TextReader{file};
  std::FILE* text = fopencookie(reader, "r", functions);
  if (!text) {
    delete reader;
    std::fclose(file);
  }
  return text;
}
