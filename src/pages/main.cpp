// The entry of the browser's one module, which holds both programs so that the game's page
// and the editor's page load (and the browser caches) the same code once. The page names the
// program to run as the module's program name (argv[0]), as a shell would.
#include <cstring>

int ZkgameEntry(int argc, char** argv);
int ZkeditEntry(int argc, char** argv);

int main(int argc, char** argv) {
  const char* name = argc > 0 && argv[0] ? argv[0] : "";
  if (const char* slash = std::strrchr(name, '/')) name = slash + 1;
  if (std::strcmp(name, "zkedit") == 0) return ZkeditEntry(argc, argv);
  return ZkgameEntry(argc, argv);
}
