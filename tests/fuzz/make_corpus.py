#!/usr/bin/env python3
"""Writes the state fuzzer's seed corpus into tests/fuzz/corpus/.

Each seed is a byte string a host could hand the plug-in as its saved state:
valid states as the plug-in writes them, and the damaged and foreign data a
real project file can hold. Rerunning the script rewrites the same files and
keeps the "found-..." seeds: inputs the fuzzer once failed on.
"""

import pathlib
import struct

MAGIC = 0x21324356
IDS = ["input", "gate", "brightness", "mix", "level", "ensemble"]
DEFAULTS = ["6.0", "-55.0", "0.6499999761581421", "100.0", "-6.0", "0.0"]
OTHERS = ["21.37000083923340", "-33.33000183105469", "0.1199999973177910", "42.5", "-20.25", "1.0"]
DECLARATION = '<?xml version="1.0" encoding="UTF-8"?> '


def envelope(text, length=None):
    data = text.encode("utf-8") if isinstance(text, str) else text
    if length is None:
        length = len(data) + 1
    return struct.pack("<Ii", MAGIC, length) + data + b"\0"


def param(pid, value=None, name="PARAM"):
    if value is None:
        return f'<{name} id="{pid}"/>'
    return f'<{name} id="{pid}" value="{value}"/>'


def params(values=OTHERS, replace=None):
    replace = replace or {}
    return "".join(param(pid, replace.get(pid, value)) for pid, value in zip(IDS, values))


def state(children, root="BrasslingGuitar"):
    return DECLARATION + f"<{root}>{children}</{root}>"


def seeds():
    valid = state(params())
    yield "valid-defaults", envelope(state(params(DEFAULTS)))
    yield "valid-moved", envelope(valid)

    # Bytes after the state that end like the wrapper's trailer, as a host
    # that does not strip it might hand them over.
    trailer = struct.pack("<q", 0) + b"JUCEPrivateData\x00\x01\x01Bypass\x00\x01\x05\x01" + struct.pack("<q", 23) + b"JUCEPrivateData"
    yield "valid-with-wrapper-trailer", envelope(valid) + trailer

    # The envelope itself.
    yield "empty", b""
    yield "eight-bytes", envelope(valid)[:8]
    yield "nine-bytes", envelope(valid)[:9]
    yield "no-magic", b"XC2!" + envelope(valid)[4:]
    yield "plain-xml", valid.encode()
    yield "length-zero", envelope(valid, 0)
    yield "length-negative", envelope(valid, -7)
    yield "length-min-int", envelope(valid, -(2 ** 31))
    yield "length-larger-than-data", envelope(valid, 1 << 20)
    yield "length-max-int", envelope(valid, 2 ** 31 - 1)
    yield "length-cuts-the-text", envelope(valid, 60)
    yield "no-terminating-zero", envelope(valid)[:-1]

    # Truncated and damaged XML.
    whole = envelope(valid)
    yield "truncated-mid-element", whole[: len(whole) // 2]
    yield "truncated-mid-attribute", whole[: whole.index(b'value="') + 9]
    yield "unclosed-root", envelope(DECLARATION + "<BrasslingGuitar>" + params())
    yield "mismatched-close", envelope(DECLARATION + "<BrasslingGuitar>" + params() + "</brasslingguitar>")
    yield "not-xml", envelope("hello, this is not a state")
    yield "no-declaration", envelope(f"<BrasslingGuitar>{params()}</BrasslingGuitar>")
    yield "invalid-utf8", envelope(state(params()).encode().replace(b"mix", b"m\xff\xfex"))
    yield "utf8-cut-at-the-end", envelope(b"<a>\xf0", 4)[:-1]
    yield "utf8-cut-before-the-zero", envelope(state(params()).encode() + b"\xe2\x82")
    yield "utf8-overlong-in-a-name", envelope(state(params()).encode().replace(b"<PARAM id=\"level\"", b"<PARM\xc1\xb2 id=\"level\""))
    yield "utf8-surrogate", envelope(state(params(replace={"mix": "4\ud800"})).encode("utf-8", "surrogatepass"))
    yield "utf8-four-bytes", envelope(state(params() + '<NOTE text="\U0001F3BA"/>'))
    yield "byte-order-mark", envelope(b"\xef\xbb\xbf" + valid.encode())
    yield "comment-cdata-entities", envelope(state("<!-- a note -->" + params(replace={"mix": "4&#48;.0"})
                                                   + "<![CDATA[<PARAM id=\"mix\" value=\"1\"/>]]>"))
    yield "text-inside-root", envelope(state("some text" + params()))
    yield "doctype", envelope('<?xml version="1.0"?><!DOCTYPE BrasslingGuitar [<!ENTITY e "9">]>'
                              + f"<BrasslingGuitar>{params(replace={'input': '&e;'})}</BrasslingGuitar>")

    # Document types and entities.
    yield "doctype-self-referencing-entity", envelope('<?xml version="1.0"?><!DOCTYPE BrasslingGuitar [<!ENTITY e "x&e;">]>'
                                                      + f"<BrasslingGuitar>{params(replace={'input': '&e;'})}</BrasslingGuitar>")
    yield "doctype-plain", envelope('<?xml version="1.0"?><!DOCTYPE BrasslingGuitar>' + f"<BrasslingGuitar>{params()}</BrasslingGuitar>")
    yield "undeclared-entity", envelope(state(params(replace={"level": "&minus;3"})))
    yield "plain-references", envelope(state(params(replace={"level": "&#45;3&#x2e;5"}) + '<NOTE text="&amp;&lt;&gt;&quot;&apos;"/>'))
    yield "broken-numeric-reference", envelope(state(params(replace={"level": "&#x;3"})))

    # Other roots, in any letter case.
    for name, root in [("root-lower", "brasslingguitar"), ("root-upper", "BRASSLINGGUITAR"),
                       ("root-mixed", "bRaSsLiNgGuItAr"), ("root-longer", "BrasslingGuitarX"),
                       ("root-shorter", "BrasslingGuita"), ("root-other-plugin", "OtherPlugin"),
                       ("root-param", "PARAM"), ("root-with-space", "Brassling Guitar")]:
        yield name, envelope(state(params(), root))

    # Values that are not plain numbers in range.
    odd_values = {
        "huge": "1e308", "float-overflow": "3.5e38", "beyond-double": "-1e400",
        "many-digits": "9" * 400, "tiny": "1e-320", "non-numeric": "loud", "empty": "",
        "hex": "0x10", "comma": "1,5", "spaces": "  7.5  ", "units": "6dB", "double-sign": "--3",
        "nan": "nan", "minus-nan": "-nan", "nan-payload": "NaN(123)", "inf": "inf",
        "minus-inf": "-inf", "infinity": "Infinity", "half-step": "1.235", "just-below-half": "0.4999999",
    }
    for name, value in odd_values.items():
        for pid in ("input", "ensemble"):
            yield f"value-{name}-{pid}", envelope(state(params(replace={pid: value})))

    # Missing, extra, duplicate and oddly named children.
    yield "no-children", envelope(state(""))
    yield "missing-level", envelope(state("".join(param(p, v) for p, v in zip(IDS, OTHERS) if p != "level")))
    yield "child-without-value", envelope(state(params().replace('<PARAM id="gate" value="-33.33000183105469"/>', '<PARAM id="gate"/>')))
    yield "child-without-id", envelope(state(params() + '<PARAM value="3"/>'))
    yield "unknown-id", envelope(state(params() + param("sparkle", "3")))
    yield "duplicate-ids", envelope(state(params() + param("input", "-3.0") + param("mix", "nan")))
    yield "wrong-attribute-case", envelope(state(params() + '<PARAM ID="input" VALUE="9"/><PARAM id="Input" value="9"/>'))
    yield "other-child-type", envelope(state(params() + param("input", "9", name="param") + '<NOTES text="keep"/>'))
    yield "extra-attributes", envelope(state(params().replace("/>", ' unit="dB" x="1"/>')))
    yield "duplicate-attributes", envelope(state(params() + '<PARAM id="level" value="1" value="2"/>'))

    # Deep nesting and very many children.
    depth = 300
    yield "deep-nesting-inside-root", envelope(state(params() + "<a>" * depth + "</a>" * depth))
    yield "deep-nesting-param", envelope(state(params() + "<PARAM id=\"mix\">" * 50 + "</PARAM>" * 50))
    beyond = 300
    yield "deep-nesting-beyond-limit", envelope(state(params() + "<a>" * beyond + "</a>" * beyond))
    yield "closes-hidden-in-attributes", envelope(state(params() + '<a x="</a>">' * beyond + "</a>" * beyond))
    yield "closes-hidden-in-comments", envelope(state(params() + "<a><!--</a>-->" * beyond + "</a>" * beyond))
    yield "closes-hidden-in-cdata", envelope(state(params() + "<a><![CDATA[</a>]]>" * beyond + "</a>" * beyond))
    yield "unclosed-nesting", envelope(state(params() + "<a>" * beyond))
    many = "".join(param(IDS[i % 6], str((i * 7) % 50 - 20)) for i in range(3000))
    yield "thousands-of-children", envelope(state(many))
    yield "thousands-of-unknown-children", envelope(state(params() + "".join(param(f"p{i}", str(i)) for i in range(2000))))


def main():
    corpus = pathlib.Path(__file__).resolve().parent / "corpus"
    corpus.mkdir(exist_ok=True)
    # Seeds named "found-..." are inputs the fuzzer found; they stay.
    for old in corpus.iterdir():
        if not old.name.startswith("found-"):
            old.unlink()
    count = 0
    for name, data in seeds():
        (corpus / f"{name}.state").write_bytes(data)
        count += 1
    print(f"make_corpus: wrote {count} seeds to {corpus}")


if __name__ == "__main__":
    main()
