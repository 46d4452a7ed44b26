# Reads a store file (UserDefault.xml) or a property list with Python's own
# XML readers (ElementTree and plistlib, both on expat) and prints each text
# it holds as "<key in hex>=<value in hex>" (UTF-8), one a line, sorted; a
# list's items as "<key>[]=<item>". A file the reader refuses ends with its
# error and status 1.
import plistlib
import sys
import xml.etree.ElementTree as ElementTree


def hexed(text):
    return (text or "").encode("utf-8").hex()


def main(kind, path):
    lines = []
    if kind == "store":
        for entry in ElementTree.parse(path).getroot().iter("entry"):
            lines.append(hexed(entry.get("key")) + "=" + hexed(entry.text))
    else:
        with open(path, "rb") as file:
            tree = plistlib.load(file)
        for key, value in tree.items():
            if isinstance(value, str):
                lines.append(hexed(key) + "=" + hexed(value))
            elif isinstance(value, list):
                lines.extend(hexed(key) + "[]=" + hexed(item) for item in value)
    sys.stdout.write("".join(line + "\n" for line in sorted(lines)))


if __name__ == "__main__":
    try:
        main(sys.argv[1], sys.argv[2])
    except Exception as error:  # the reader's refusal is the answer
        sys.stdout.write("refused: %s\n" % error)
        sys.exit(1)
