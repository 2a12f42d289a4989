#!/usr/bin/env python3
"""Writes damaged and hostile data files, each meant to replace one file of the runnable folder's
data tree, into OUT (one file per case, named after the case):

    tests/tools/hostile_files.py OUT

tests/tools/hostile_runs.sh puts each in place and runs the game. The files are full size (a
sound of ten minutes, a picture of 8192 x 8192), so they are made here rather than kept in the
repository; the small inputs that show the same faults are under tests/fuzz/regressions/.
"""
import os
import re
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

# --- Picture names in meshes: one picture named many ways, by long names and by deep ones ---
TEXTURED_MATERIAL = re.compile(r'Material\s*\{[^{}]*TextureFilename\s*\{\s*"([^"]*)";\s*\}\s*\}')


def picture_names(source, names):
    """The mesh `source` with its first textured material given once for each of `names`, each
    copy naming the material's picture by that name, in place of the material."""
    with open(source) as f:
        text = f.read()
    material = TEXTURED_MATERIAL.search(text)
    copies = "".join(material.group(0).replace('"%s"' % material.group(1), '"%s"' % n.replace("\\", "\\\\"))
                     for n in names)
    count = re.compile(r"MeshMaterialList\s*\{\s*(\d+);").match(text, text.rindex("MeshMaterialList", 0,
                                                                                     material.start()))
    return (text[:count.start(1)] + str(int(count.group(1)) + len(names) - 1) + text[count.end(1):material.start()] +
            copies + text[material.end():])


def spellings(name, count):
    """`count` names of the file `name` (slashes between its folders), all different: letter case,
    either slash or two, a leading ".\\" repeated, a folder left by ".." and entered again."""
    parts = name.split("/")
    out = []
    for i in range(count):
        cased = []
        for j, part in enumerate(parts):
            kind = (i // 3 ** j) % 3
            cased.append(part if kind == 0 else part.upper() if kind == 1 else part.capitalize())
        sep = ("\\", "/", "//")[(i // 7) % 3]
        if i % 2:
            cased[1] = cased[1] + sep + ".." + sep + cased[1]
        out.append(".\\" * (i // 3 ** len(parts)) + sep.join(cased))
    assert len(set(out)) == count
    return out


def write_picture_names(write, data):
    sky = os.path.join(data, "xfile", "mapparts", "sky.x")
    picture = "data/xfile/texture/sky.bmp"
    write("picture_400_spellings.x", picture_names(sky, spellings(picture, 400)))
    write("picture_3kb_name_400_times.x", picture_names(sky, ["./" * 1500 + picture] * 400))
    write("picture_5kb_name_400_times.x", picture_names(sky, ["./" * 2550 + picture] * 400))
    deep = ["data/../" * 450 + s for s in spellings(picture, 400)]  # 900 folders and more, each below 4,096 bytes
    assert max(len(d) for d in deep) < 4096
    write("picture_400_deep_names.x", picture_names(sky, deep))
    write("picture_name_of_300000_folders.x", picture_names(sky, ["data/" * 300000 + picture]))
# --- end of picture names in meshes ---


# --- Ogg headers beyond the codebooks: comment headers and residue set-ups --------------------
# The small files of these kinds under tests/fuzz/ are made with vorbis_file(): in regressions/ogg
# many_empty_comments.ogg (2,000), comment_of_64k.ogg, comment_count_past_the_packet.ogg (10
# comments, 1,000 stated) and residues_sharing_a_large_classbook.ogg (64 residues); in seeds/ogg
# comments.ogg and residues_sharing_a_classbook.ogg (3 residues, entries_bits=12, dim=12).

def _ogg_crc_table():
    table = []
    for i in range(256):
        r = i << 24
        for _ in range(8):
            r = ((r << 1) ^ 0x04C11DB7 if r & 0x80000000 else r << 1) & 0xFFFFFFFF
        table.append(r)
    return table


OGG_CRC = _ogg_crc_table()


def ogg_page(flags, granule, serial, seq, lacing, body):
    header = b"OggS" + struct.pack("<BBqIII", 0, flags, granule, serial, seq, 0) + bytes([len(lacing)]) + bytes(lacing)
    crc = 0
    for byte in header + body:
        crc = ((crc << 8) & 0xFFFFFFFF) ^ OGG_CRC[(crc >> 24) ^ byte]
    return header[:22] + struct.pack("<I", crc) + header[26:] + body


def ogg_pages(packets, serial, seq, granule, flags=0):
    """The packets as whole pages from page number `seq` on, the last with `granule` and `flags`,
    and the next page number."""
    data = b"".join(packets)
    lacing = [size for p in packets for size in [255] * (len(p) // 255) + [len(p) % 255]]
    out, at = [], 0
    for first in range(0, len(lacing), 255):
        sizes = lacing[first:first + 255]
        last = first + 255 >= len(lacing)
        cont = 1 if first > 0 and lacing[first - 1] == 255 else 0
        ends = any(size < 255 for size in sizes)  # a packet ends on this page
        out.append(ogg_page(cont | (2 if seq == 0 else 0) | (flags if last else 0),
                            granule if last else (0 if ends else -1), serial, seq, sizes, data[at:at + sum(sizes)]))
        at += sum(sizes)
        seq += 1
    return b"".join(out), seq


def ogg_split(data):
    """A Vorbis file's three header packets, and its pages after them as (flags, granule, lacing,
    body); the encoder starts the audio on a page of its own."""
    pages, at = [], 0
    while at < len(data):
        flags, granule = struct.unpack_from("<Bq", data, at + 5)
        count = data[at + 26]
        lacing = list(data[at + 27:at + 27 + count])
        start = at + 27 + count
        pages.append((flags, granule, lacing, data[start:start + sum(lacing)]))
        at = start + sum(lacing)
    packets, packet, used = [], b"", 0
    while len(packets) < 3:
        flags, granule, lacing, body = pages[used]
        at = 0
        for size in lacing:
            packet += body[at:at + size]
            at += size
            if size < 255:
                packets.append(packet)
                packet = b""
        used += 1
    assert len(packets) == 3 and not packet
    return packets, pages[used:]


class Bits:
    """A Vorbis packet's bits, lowest first."""

    def __init__(self, start=b""):
        self.bytes = bytearray(start)
        self.bit = 0

    def put(self, value, count):
        for i in range(count):
            if self.bit == 0:
                self.bytes.append(0)
            self.bytes[-1] |= ((value >> i) & 1) << self.bit
            self.bit = (self.bit + 1) % 8
        return self


def vorbis_identification(channels=1, rate=22050):
    return (b"\x01vorbis" + struct.pack("<IBIiii", 0, channels, rate, 0, 64000, 0) + bytes([0x88 | 0x30]) + b"\x01")


def vorbis_comments(comments=(), empty=0, vendor=b"hostile", stated=None):
    """A comment header of the given comments and `empty` empty ones (stating `stated` comments
    when given)."""
    count = len(comments) + empty if stated is None else stated
    return (b"\x03vorbis" + struct.pack("<I", len(vendor)) + vendor + struct.pack("<I", count) +
            b"".join(struct.pack("<I", len(c)) + c for c in comments) + b"\0\0\0\0" * empty + b"\x01")


def vorbis_residue_setup(residues, entries_bits=16, dim=16, classifications=2):
    """A set-up header with one codebook of 2^entries_bits entries (all codes as long), the
    classification book of `residues` residues with `classifications` classes each: the library's
    look-up table of each residue has classifications^dim rows, each allocated on its own."""
    b = Bits(b"\x05vorbis")
    b.put(0, 8)  # one codebook
    b.put(0x564342, 24).put(dim, 16).put(1 << entries_bits, 24)
    b.put(1, 1).put(entries_bits - 1, 5).put(1 << entries_bits, entries_bits + 1)  # ordered, one length
    b.put(0, 4)  # no value table
    b.put(0, 6).put(0, 16)  # one time-domain transform
    b.put(0, 6).put(1, 16).put(0, 5).put(0, 2).put(8, 4)  # one floor of type 1, no partitions
    b.put(residues - 1, 6)
    for _ in range(residues):
        b.put(0, 16).put(0, 24).put(0, 24).put(0, 24).put(classifications - 1, 6).put(0, 8)
        for _ in range(classifications):
            b.put(0, 3).put(0, 1)
    b.put(0, 6).put(0, 16).put(0, 1).put(0, 1).put(0, 2).put(0, 8).put(0, 8).put(0, 8)  # one mapping
    b.put(0, 6).put(0, 1).put(0, 16).put(0, 16).put(0, 8)  # one mode
    b.put(1, 1)
    return bytes(b.bytes)


def vorbis_file(comment, setup, serial=0x5EED):
    """A mono stream of the given comment and set-up headers and 8,064 samples of silence in short
    blocks (one byte each for the set-ups above)."""
    head, seq = ogg_pages([vorbis_identification()], serial, 0, 0)
    more, seq = ogg_pages([comment, setup], serial, seq, 0)
    audio, seq = ogg_pages([b"\0"] * 64, serial, seq, 63 * 128, 4)
    return head + more + audio


def ogg_with_comments(source, comment):
    """The music file with its comment header replaced and its pages numbered again."""
    with open(source, "rb") as f:
        headers, pages = ogg_split(f.read())
    serial = 0x5EED
    out, seq = ogg_pages(headers[:1], serial, 0, 0)
    more, seq = ogg_pages([comment, headers[2]], serial, seq, 0)
    out += more
    for n, (flags, granule, lacing, body) in enumerate(pages):
        out += ogg_page(flags, granule, serial, seq + n, lacing, body)
    return out

# --- end of Ogg headers beyond the codebooks ----------------------------------------------------


# --- WAV with two format chunks -----------------------------------------------------------------
# tests/fuzz/regressions/wav/two_format_chunks.wav is two_format_wav(4096).

def two_format_wav(data_bytes):
    """IMA ADPCM mono at 1,000 Hz in the first format chunk, which the decoder takes (16 MiB of its
    4-bit codes play for nine hours), and 16-bit stereo at 384 kHz in a second one, by which the
    same 16 MiB play for eleven seconds."""
    block_align = 1024
    samples_per_block = (block_align - 4) * 2 + 1
    first = struct.pack("<HHIIHHHH", 0x11, 1, 1000, block_align * 1000 // samples_per_block, block_align, 4, 2,
                        samples_per_block)
    second = struct.pack("<HHIIHH", 1, 2, 384000, 384000 * 4, 4, 16)
    block = b"\0\0\0\0" + b"\x17" * (block_align - 4)
    return riff(b"WAVE", [(b"fmt ", first), (b"fmt ", second), (b"data", block * (data_bytes // block_align))])

# --- end of WAV with two format chunks ----------------------------------------------------------


# --- BMP stored top down ------------------------------------------------------------------------
# tests/fuzz/seeds/texture/bmp24_topdown.bmp is a valid one; regressions/texture/bmp_height_int_min.bmp
# is that seed stating a height of -2^31.

def bmp_top_down(source, height=None):
    """The uncompressed 24-bit BMP with its rows stored top down, as a negative height says, or
    with `height` stated instead."""
    with open(source, "rb") as f:
        data = f.read()
    offset, _, width, rows, _, bits, compression = struct.unpack_from("<IIiiHHI", data, 10)
    assert bits == 24 and compression == 0 and rows > 0
    stride = (width * 3 + 3) // 4 * 4
    flipped = b"".join(data[offset + y * stride:offset + (y + 1) * stride] for y in reversed(range(rows)))
    return data[:22] + struct.pack("<i", -rows if height is None else height) + data[26:offset] + flipped

# --- end of BMP stored top down -----------------------------------------------------------------


# --- Enemies of no known kind, pictures cut short ------------------------------------------------

def first_half(source):
    """The first half of a file, as a copy cut short would leave it."""
    with open(source, "rb") as f:
        data = f.read()
    return data[:len(data) // 2]

# --- end of enemies of no known kind, pictures cut short -----------------------------------------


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
    write_picture_names(write, data)  # picture names in meshes

    # --- Ogg headers beyond the codebooks
    quenz = os.path.join(data, "sound", "quenz.ogg")
    comments = ogg_with_comments(quenz, vorbis_comments(empty=16500000))
    assert len(comments) <= 64 << 20  # the most of a music file that is read at all
    write("comments_16m_empty.ogg", comments)
    write("comment_count_past_the_packet.ogg", ogg_with_comments(quenz, vorbis_comments([b"A=1"] * 10, stated=1000)))
    shutil.copy(os.path.join(REGRESSIONS, "ogg", "residues_sharing_a_large_classbook.ogg"), out)
    # --- end of Ogg headers beyond the codebooks

    # --- WAV with two format chunks
    write("two_formats_16mb.wav", two_format_wav(16 << 20))
    # --- end of WAV with two format chunks

    # --- BMP stored top down
    captions = os.path.join(data, "graphics", "opencomt.bmp")
    write("opencomt_top_down.bmp", bmp_top_down(captions))
    write("opencomt_height_int_min.bmp", bmp_top_down(captions, -(1 << 31)))
    # --- end of BMP stored top down

    # --- Enemies of no known kind, pictures cut short
    write("enemies_unknown_only.dat", "sherman,-16,16\nTiger,0,16\nTiger,16,16\n")
    write("enemies_mixed.dat", "Tiger,-16,16\nSherman,0,16\nsherman,16,16\nPanzer,-16,16\n")
    write("title_half.tga", first_half(os.path.join(data, "graphics", "title.tga")))
    write("stone_half.bmp", first_half(os.path.join(data, "xfile", "texture", "stone.bmp")))
    # --- end of enemies of no known kind, pictures cut short

    # --- A draw that fails in every frame (frame driver) ---
    write("snow_no_technique.fx", effect_without_technique(os.path.join(data, "stage", "snow.fx")))
    # --- end of: a draw that fails in every frame ---


if __name__ == "__main__":
    main()
