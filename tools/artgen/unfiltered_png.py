"""PNG files stored with every row unfiltered (filter type 0) and compressed at zlib's level 9.

The game decodes its pictures with libspng, whose undoing of the Sub, Up, Average and Paeth
filters costs about twice the inflating itself; the flat colours of the game's art compress
about as well without them, so rows stored plain make the pictures load about three times as
fast (the start-up pictures most of all) for a few per cent more bytes on disk. The pixels are
the same, bit for bit. The rows are read back with libspng itself (Debian's libspng0, which
the game links), through ctypes."""
import ctypes
import struct
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"
SPNG_FMT_PNG = 256  # the picture's own samples, as its header says
# Samples per pixel of each colour type (palette pictures are never written by rsvg-convert).
CHANNELS = {0: 1, 2: 3, 4: 2, 6: 4}


def chunks(png):
    """The file's chunks, in order, as (type, data) pairs."""
    if not png.startswith(SIGNATURE):
        raise ValueError("not a PNG file")
    at, found = len(SIGNATURE), []
    while at < len(png):
        length, kind = struct.unpack(">I4s", png[at:at + 8])
        found.append((kind, png[at + 8:at + 8 + length]))
        at += 12 + length
    return found


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def samples(png):
    """The picture's rows, filters undone, one after another without filter bytes."""
    lib = ctypes.CDLL("libspng.so.0")
    lib.spng_ctx_new.restype = ctypes.c_void_p
    lib.spng_ctx_new.argtypes = [ctypes.c_int]
    lib.spng_ctx_free.argtypes = [ctypes.c_void_p]
    lib.spng_set_png_buffer.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_size_t]
    lib.spng_decoded_image_size.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.POINTER(ctypes.c_size_t)]
    lib.spng_decode_image.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_size_t, ctypes.c_int, ctypes.c_int]
    context = lib.spng_ctx_new(0)
    try:
        size = ctypes.c_size_t()
        if (lib.spng_set_png_buffer(context, png, len(png)) != 0 or
                lib.spng_decoded_image_size(context, SPNG_FMT_PNG, ctypes.byref(size)) != 0):
            raise ValueError("libspng can't read the picture")
        out = ctypes.create_string_buffer(size.value)
        if lib.spng_decode_image(context, out, size.value, SPNG_FMT_PNG, 0) != 0:
            raise ValueError("libspng can't decode the picture")
        return out.raw
    finally:
        lib.spng_ctx_free(context)


def unfiltered(png):
    """The same picture with its rows stored unfiltered: the header and the chunks around the
    picture data are kept as they are, the data becomes one IDAT chunk."""
    parts = chunks(png)
    width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", dict(parts)[b"IHDR"])
    if depth != 8 or colour not in CHANNELS or interlace != 0:
        raise ValueError(f"only 8-bit, non-interlaced, non-palette pictures are stored unfiltered "
                         f"(depth {depth}, colour type {colour}, interlace {interlace})")
    rows = samples(png)
    stride = width * CHANNELS[colour]
    plain = b"".join(b"\0" + rows[y * stride:(y + 1) * stride] for y in range(height))
    out, data_written = [SIGNATURE], False
    for kind, data in parts:
        if kind != b"IDAT":
            out.append(chunk(kind, data))
        elif not data_written:
            out.append(chunk(b"IDAT", zlib.compress(plain, 9)))
            data_written = True
    return b"".join(out)
