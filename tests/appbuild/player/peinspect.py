# Reads a PE file with Debian's pefile, a reader independent of the system's own, and prints
# what the Windows builder's tests check, one fact a line:
#   checksum <stored> <computed>
#   warning <text>                      (one line per parser warning)
#   section <name> <raw offset> <raw size> <virtual address> <virtual size>
#   certificate <file offset> <size>
#   resource <type> <name> <language> <size> <data in hex>
import sys

import pefile

pe = pefile.PE(sys.argv[1])
print("checksum", pe.OPTIONAL_HEADER.CheckSum, pe.generate_checksum())
for warning in pe.get_warnings():
    print("warning", warning.replace("\n", " "))
for s in pe.sections:
    print("section", s.Name.rstrip(b"\0").decode("latin-1"), s.PointerToRawData, s.SizeOfRawData,
          s.VirtualAddress, s.Misc_VirtualSize)
security = pe.OPTIONAL_HEADER.DATA_DIRECTORY[pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_SECURITY"]]
print("certificate", security.VirtualAddress, security.Size)


def label(entry):
    return str(entry.name) if entry.name is not None else str(entry.id)


tree = getattr(pe, "DIRECTORY_ENTRY_RESOURCE", None)
for t in tree.entries if tree else []:
    for n in t.directory.entries:
        for language in n.directory.entries:
            d = language.data.struct
            print("resource", label(t), label(n), language.id, d.Size, pe.get_data(d.OffsetToData, d.Size).hex())
