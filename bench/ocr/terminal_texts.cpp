/*
 * Holds the fixed texts that are both drawn on screen and kept as the expected text of the
 * resulting samples. The terminal grabber runs through the whole list for each terminal, while the
 * editor picture uses only the last entry. A change to a string therefore changes the picture and
 * its expected text together.
 */
#include "bench/ocr/terminal_texts.h"

namespace vantu::bench {

// The list is built on the first call and lives until the program ends, so callers may keep
// references into it. The texts have no final newline; the terminal grabber adds one when it
// writes them to a file.
const std::vector<TerminalText>& terminal_texts() {
  static const std::vector<TerminalText> texts = {
      {"ls",
       "total 48\n"
       "drwxr-xr-x  5 anna anna 4096 Mar 12 09:41 .\n"
       "drwxr-xr-x 18 anna anna 4096 Mar  2 17:05 ..\n"
       "-rw-r--r--  1 anna anna  220 Jan  6  2024 .bash_logout\n"
       "-rw-r--r--  1 anna anna 3771 Jan  6  2024 .bashrc\n"
       "drwx------  2 anna anna 4096 Feb 27 11:18 .ssh\n"
       "lrwxrwxrwx  1 anna anna   23 Mar 12 09:40 config -> /etc/vantu/config.toml\n"
       "-rwxr-xr-x  1 anna anna 8192 Mar 11 22:03 build.sh\n"
       "lrwxrwxrwx  1 anna anna   11 Mar  8 14:12 llvm -> /usr/lib/llvm-14\n"
       "-rw-r--r--  1 anna anna  807 Jan  6  2024 .profile",
       false},
      {"git-log",
       "4f2a9c1 Fix off-by-one in the row merger\n"
       "0b7e3d2 Read QR codes in the selection\n"
       "9c1e0f4 Keep indentation of code lines\n"
       "a10e5b7 Add German, French and Spanish packs\n"
       "e3d01c9 Merge branch 'ocr-languages'\n"
       "7f1d0aa Bump version to 1.0.1",
       false},
      {"df",
       "Filesystem      Size  Used Avail Use% Mounted on\n"
       "/dev/nvme0n1p3  468G  201G  244G  46% /\n"
       "tmpfs            16G  1.2M   16G   1% /run\n"
       "/dev/nvme0n1p1  511M   61M  451M  12% /boot/efi\n"
       "/dev/sda1       1.8T  1.1T  640G  64% /mnt/backup",
       false},
      {"code",
       "def ambiguous_words(text, limit=10):\n"
       "    counts = {}\n"
       "    for word in text.split():\n"
       "        if len(word) > 1 and word.isalpha():\n"
       "            counts[word] = counts.get(word, 0) + 1\n"
       "    return sorted(counts, key=counts.get)[:limit]\n"
       "\n"
       "const nets = os.networkInterfaces();  // look like 0x1F\n"
       "if (level == PRIORITY_LOW) {\n"
       "  console.log(\"Press (Ctrl+C) to stop\");\n"
       "}",
       true},
  };
  return texts;
}

}  // namespace vantu::bench
