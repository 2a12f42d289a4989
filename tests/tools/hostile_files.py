#!/usr/bin/env python3
"""Writes damaged and hostile data files, each meant to replace one file of the runnable folder's
data tree, into OUT (one file per case, named after the case):

    tests/tools/hostile_files.py OUT

tests/tools/hostile_runs.sh puts each in place and runs the game. The files are full size (a
sound of ten minutes, a picture of 8192 x 8192), so they are made here rather than kept in the
repository; the small inputs that show the same faults are under tests/fuzz/regressions/.
"""
import os
import shutil
import struct
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
REGRESSIONS = os.path.join(ROOT, "tests", "fuzz", "regressions")

X_HEADER = "xof 0303txt 0032\n"


def sibling_frames(count):
    return X_HEADER + "Frame{}\n" * count


def deep_and_wide(depth, width):
    """`depth` levels, each holding `width` empty frames beside the frame of the next level."""
    text = "Frame{}"
    for _ in range(depth - 1):
        text = "Frame{" + "Frame{}" * (width - 1) + text + "}\n"
    return X_HEADER + text


def widest_list(frames):
    """As many sibling frames as one file may hold, each with its matrix, and a small mesh."""
    matrix = "FrameTransformMatrix{1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;;}"
    body = "".join("Frame F%d{%s}\n" % (i, matrix) for i in range(frames - 1))
    mesh = "Frame Last{Mesh{3;0;0;0;,1;0;0;,0;1;0;;1;3;0,1,2;;}}\n"
    return X_HEADER + body + mesh


def skin_split(positions, faces, bones):
    """A skinned mesh whose faces each have normals of their own, so that every position is split
    into many vertices, each carrying all its bones' weights; every bone weights every position,
    the faces cycling through the positions so that each face has a combination of its own."""
    out = [X_HEADER, "Frame Root{\n"]
    for b in range(bones):
        out.append("Frame B%d{}\n" % b)
    out.append("Mesh Skin{\n%d;\n" % positions)
    out.append(",\n".join("%d;%d;%d;" % (p % 17, p // 17, p % 5) for p in range(positions)) + ";\n")
    out.append("%d;\n" % faces)
    tris = []
    for f in range(faces):
        a = f % positions
        tris.append("3;%d,%d,%d" % (a, (a + 1 + f // positions) % positions, (a + 2 + 3 * (f // positions)) % positions))
    out.append(",\n".join(tris) + ";;\n")
    out.append("MeshNormals{%d;\n" % (faces * 3))
    out.append(",\n".join("0;0;1" for _ in range(faces * 3)) + ";;\n%d;\n" % faces)
    out.append(",\n".join("3;%d,%d,%d" % (3 * f, 3 * f + 1, 3 * f + 2) for f in range(faces)) + ";;}\n")
    out.append("XSkinMeshHeader{4;12;%d;}\n" % bones)
    indices = ",".join(str(p) for p in range(positions))
    weights = ",".join("0.01" for _ in range(positions))
    for b in range(bones):
        out.append('SkinWeights{"B%d";%d;%s;%s;1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;;}\n' % (b, positions, indices, weights))
    out.append("}\n}\n")
    return "".join(out)


def macro_effect():
    """The snow effect's shape, with macros that double each other forty times and two that name
    each other, used in its vertex program."""
    lines = ["parameter matrix g_mWorldViewProjection", "parameter matrix g_mWorldView",
             "parameter texture g_Texture", "", "technique RenderScene", "pass P0", "vertex {{",
             "#define A0 vec4(1.0)", "#define PING PONG + 1.0", "#define PONG PING * 2.0"]
    for i in range(1, 41):
        lines.append("#define A%d A%d + A%d" % (i, i - 1, i - 1))
    lines += ["  void main() { gl_Position = A40 + vec4(PING); }", "}}",
              "fragment {{", "  void main() { fragColor = vec4(1.0); }", "}}", ""]
    return "\n".join(lines)


def broken_effect():
    return ("parameter matrix g_mWorldViewProjection\ntechnique RenderScene\npass P0\nvertex {{\n"
            "  void main() { gl_Position = this is not a program; }\n}}\nfragment {{\n"
            "  void main() { fragColor = vec4(1.0); }\n}}\n")


# --- A draw that fails in every frame (frame driver) ---
def effect_without_technique(source):
    """The real snow effect with its technique renamed: it compiles, but the technique that the
    snow path sets in every frame is not there."""
    with open(source) as f:
        text = f.read()
    assert "technique RenderScene" in text
    return text.replace("technique RenderScene", "technique SomeOtherScene")
# --- end of: a draw that fails in every frame ---


def riff(form, chunks):
    body = form + b"".join(tag + struct.pack("<I", len(data)) + data + (b"\0" if len(data) % 2 else b"")
                           for tag, data in chunks)
    return b"RIFF" + struct.pack("<I", len(body)) + body


def ima_adpcm_wav(seconds, rate=44100, channels=2, block_align=2048):
    samples_per_block = (block_align - 4 * channels) * 8 // (4 * channels) + 1
    blocks = seconds * rate // samples_per_block
    fmt = struct.pack("<HHIIHHHH", 0x11, channels, rate, block_align * rate // samples_per_block, block_align, 4, 2,
                      samples_per_block)
    fact = struct.pack("<I", blocks * samples_per_block)
    block = b"".join(struct.pack("<hBB", 0, 0, 0) for _ in range(channels)) + b"\x17" * (block_align - 4 * channels)
    return riff(b"WAVE", [(b"fmt ", fmt), (b"fact", fact), (b"data", block * blocks)])


def pcm8_wav(seconds, rate=1000):
    fmt = struct.pack("<HHIIHH", 1, 1, rate, rate, 1, 8)
    data = bytes((128 + (40 if (i // 4) % 2 else -40)) for i in range(seconds * rate))
    return riff(b"WAVE", [(b"fmt ", fmt), (b"data", data)])


def rle_tga(side):
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, 10, 0, 0, 0, 0, 0, side, side, 32, 8)
    packet = b"\xff" + b"\x80\x80\x80\xff"  # 128 pixels of one colour
    return header + packet * (side * side // 128)


def bmp_1bit(side):
    row = side // 8
    pixels = (b"\x55" * row + b"\xaa" * row) * (side // 2)
    offset = 14 + 40 + 8
    info = struct.pack("<IiiHHIIiiII", 40, side, side, 1, 1, 0, len(pixels), 2835, 2835, 2, 2)
    palette = b"\0\0\0\0\xff\xff\xff\0"
    return b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset) + info + palette + pixels


def damaged_ogg(source):
    """The music file with its set-up header cut short and the rest overwritten."""
    with open(source, "rb") as f:
        data = bytearray(f.read())
    cut = min(len(data), 6000)
    for i in range(200, cut, 7):
        data[i] ^= 0x5A
    return bytes(data[:cut])


def main():
    out = sys.argv[1]
    data = sys.argv[2] if len(sys.argv) > 2 else os.path.join(ROOT, "build", "game", "data")
    os.makedirs(out, exist_ok=True)

    def write(name, content):
        with open(os.path.join(out, name), "wb") as f:
            f.write(content.encode() if isinstance(content, str) else content)

    write("siblings_150000.x", sibling_frames(150000))
    write("deep_64_wide.x", deep_and_wide(64, 170))
    write("deep_64_wide_at_limit.x", deep_and_wide(64, 150))
    write("widest_list.x", widest_list(10000))
    write("skin_split.x", skin_split(200, 20000, 64))
    write("skin_split_at_limit.x", skin_split(200, 5000, 64))
    write("snow_macros.fx", macro_effect())
    write("snow_broken.fx", broken_effect())
    for name in ("codebook_2m_entries.ogg", "codebook_4m_entries.ogg", "many_large_codebooks.ogg"):
        shutil.copy(os.path.join(REGRESSIONS, "ogg", name), os.path.join(out, name))
    write("ima_adpcm_592s.wav", ima_adpcm_wav(592))
    write("pcm8_600s_1khz.wav", pcm8_wav(600))
    write("rle_8192.tga", rle_tga(8192))
    write("bmp1_8192.bmp", bmp_1bit(8192))
    write("damaged_music.ogg", damaged_ogg(os.path.join(data, "sound", "opening.ogg")))
    write("garbage.bmp", b"BM" + bytes(range(256)) * 4)
    write("garbage.x", "xof 0303txt 0032\nFrame { Mesh { 3; 0;0;0;, 1;0;")
    # --- A draw that fails in every frame (frame driver) ---
    write("snow_no_technique.fx", effect_without_technique(os.path.join(data, "stage", "snow.fx")))
    # --- end of: a draw that fails in every frame ---


if __name__ == "__main__":
    main()
