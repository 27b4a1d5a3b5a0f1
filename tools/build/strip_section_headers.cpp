// Drops the section header table and the section names from a stripped ELF executable:
// the loader needs only the program headers, and the stub of a release file must be small.
// Usage: strip_section_headers FILE
#include <elf.h>
#include <stdio.h>
#include <string.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::vector<char> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    Elf64_Ehdr header;
    if (image.size() < sizeof header) {
        fprintf(stderr, "%s: not an ELF file\n", argv[1]);
        return 1;
    }
    memcpy(&header, image.data(), sizeof header);
    if (memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64) {
        fprintf(stderr, "%s: not a 64-bit ELF file\n", argv[1]);
        return 1;
    }
    // Keep everything up to the end of the last segment the loader maps.
    Elf64_Off end = header.e_phoff + header.e_phnum * sizeof(Elf64_Phdr);
    for (int i = 0; i < header.e_phnum; i++) {
        Elf64_Phdr segment;
        memcpy(&segment, image.data() + header.e_phoff + i * sizeof segment, sizeof segment);
        if (segment.p_offset + segment.p_filesz > end) end = segment.p_offset + segment.p_filesz;
    }
    if (end > image.size()) {
        fprintf(stderr, "%s: segments run past the end of the file\n", argv[1]);
        return 1;
    }
    header.e_shoff = 0;
    header.e_shnum = 0;
    header.e_shstrndx = SHN_UNDEF;
    memcpy(image.data(), &header, sizeof header);
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(image.data(), static_cast<std::streamsize>(end));
    return out ? 0 : 1;
}
