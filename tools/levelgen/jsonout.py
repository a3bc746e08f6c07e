"""JSON text in the layout of the engine's writer with an indent of 2.

Objects put one member on a line; arrays of at most 16 elements with no array or object
among them stay on one line with ", " between the elements; whole numbers are written
without a decimal point. Member order is the insertion order of the dicts passed in,
so the same data always gives the same bytes.
"""

MAX_FLAT_ARRAY = 16


def _string(text):
    out = ['"']
    for ch in text:
        code = ord(ch)
        if ch == '"':
            out.append('\\"')
        elif ch == "\\":
            out.append("\\\\")
        elif ch == "\n":
            out.append("\\n")
        elif ch == "\r":
            out.append("\\r")
        elif ch == "\t":
            out.append("\\t")
        elif code < 0x20:
            out.append("\\u%04x" % code)
        else:
            out.append(ch)
    out.append('"')
    return "".join(out)


def _scalar(value):
    if value is None:
        return "null"
    if value is True:
        return "true"
    if value is False:
        return "false"
    if isinstance(value, int):
        return str(value)
    if isinstance(value, str):
        return _string(value)
    raise TypeError("the pack holds only null, booleans, whole numbers and texts, not %r" % (value,))


def _flat(array):
    return len(array) <= MAX_FLAT_ARRAY and not any(isinstance(e, (list, dict)) for e in array)


def _write(out, value, depth, indent):
    pad = "\n" + " " * (indent * (depth + 1))
    if isinstance(value, dict):
        if not value:
            out.append("{}")
            return
        out.append("{")
        for i, (key, member) in enumerate(value.items()):
            if i:
                out.append(",")
            out.append(pad)
            out.append(_string(key))
            out.append(": ")
            _write(out, member, depth + 1, indent)
        out.append("\n" + " " * (indent * depth) + "}")
    elif isinstance(value, list):
        if not value:
            out.append("[]")
            return
        if _flat(value):
            out.append("[" + ", ".join(_scalar(e) for e in value) + "]")
            return
        out.append("[")
        for i, element in enumerate(value):
            if i:
                out.append(",")
            out.append(pad)
            _write(out, element, depth + 1, indent)
        out.append("\n" + " " * (indent * depth) + "]")
    else:
        out.append(_scalar(value))


def to_text(value, indent=2):
    """The value as indented JSON text ending with one line feed."""
    out = []
    _write(out, value, 0, indent)
    out.append("\n")
    return "".join(out)
