#!/usr/bin/env python3
"""Checks that every folder of src/ includes only the folders below it, and prints the graph.

    scripts/check_layers.py [SRC]      (SRC: the source tree, src/ beside this script's folder)

Reads the #include "..." lines of every .h and .cpp file. Each include names a folder of the
tree by its path from SRC; a file may include its own folder and the folders LAYERS allows it.
Exits with 1, naming each include that breaks the layers, else prints the folders each folder
includes, with the number of include lines, top layer first.
"""

import pathlib
import re
import sys

# Each folder and the folders it may include besides itself, top layer first. The application
# (editor, files, screens, core) reaches the machine only through the kit.
APPLICATION = ("editor", "files", "screens", "core")
LAYERS = {
    # the Linux binary's main, its command line, the picture it opens, the theme it writes
    # back into and the install that Alt-I runs
    "paledit": {"install", "picture", "themes", "files", "core", "kit", "platform", "platform/terminal",
                "platform/terminal/system", "platform/posix"},
    "palload": {"install", "picture", "themes", "platform", "platform/model", "platform/terminal/codec",
                "platform/terminal/system"},
    # a palette kept for the new windows of a terminal: palload --install and paledit's Alt-I
    "install": {"themes", "platform", "platform/terminal/system"},
    "picture": {"themes", "platform/model"},  # a theme made from a PNG or JPEG picture
    "themes": {"files", "platform/terminal/codec", "platform/model"},  # the theme formats
    "editor": {"files", "screens", "core", "kit"},  # the main screen and its key loop
    "files": {"core", "kit"},
    "screens": {"core", "kit"},
    "core": {"kit"},  # the palette model and the message windows
    "kit": {"platform"},
    "colorbar": {"platform"},
    # the terminal's backends: paledit's full screen, colorbar's inline console
    "platform/terminal": {"platform", "platform/model", "platform/terminal/system",
                          "platform/terminal/codec"},
    # what touches the tty and its environment
    "platform/terminal/system": {"platform", "platform/model", "platform/terminal/codec"},
    # bytes to values and back, touching nothing
    "platform/terminal/codec": {"platform", "platform/model"},
    "platform/virtual": {"platform", "platform/model"},
    "platform/dos": {"platform"},
    "platform/posix": {"platform"},
    "platform/hosted": {"platform"},
    "platform/model": {"platform"},
    "platform": set(),  # the seam itself
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def folder_of(include):
    """The folder an include path names, or None when it names none of LAYERS."""
    folder = str(pathlib.PurePosixPath(include).parent)
    return folder if folder in LAYERS else None


def main():
    default = pathlib.Path(__file__).resolve().parent.parent / "src"
    src = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else default
    faults = []
    # The table itself: a folder names only folders listed after it, so no two folders can
    # include each other, however many lie between them.
    order = list(LAYERS)
    for folder, allowed in LAYERS.items():
        for target in sorted(allowed):
            if target not in LAYERS or order.index(target) <= order.index(folder):
                faults.append(f"LAYERS: {folder}/ may include {target}/, which is not below it")
    graph = {folder: {} for folder in LAYERS}
    for path in sorted(p for p in src.rglob("*") if p.suffix in (".h", ".cpp")):
        relative = path.relative_to(src).as_posix()
        folder = str(pathlib.PurePosixPath(relative).parent)
        if folder not in LAYERS:
            faults.append(f"{relative}: its folder {folder}/ has no place in the layers")
            continue
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            include = match.group(1)
            target = folder_of(include)
            where = f"{relative}:{number}: includes {include}"
            if target is None:
                faults.append(f"{where}, which is not a path from src/ to a folder of the layers")
            elif target != folder and target not in LAYERS[folder]:
                if folder in APPLICATION and target.startswith("platform"):
                    why = "the application reaches the machine only through the kit"
                else:
                    allowed = ", ".join(sorted(LAYERS[folder])) or "nothing"
                    why = f"{folder}/ may include only {allowed} besides itself"
                faults.append(f"{where}: {why}")
            elif target != folder:
                graph[folder][target] = graph[folder].get(target, 0) + 1

    if faults:
        for fault in faults:
            print(fault)
        print(f"{len(faults)} include(s) break the layers")
        return 1
    print("Folder include graph (include lines per folder), top layer first:")
    for folder, targets in graph.items():
        used = ", ".join(f"{t} ({n})" for t, n in sorted(targets.items())) or "-"
        print(f"  {folder:18} -> {used}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
