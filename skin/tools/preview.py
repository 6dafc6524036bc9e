#!/usr/bin/env python3
"""Composes a preview of one window of the skin, for designers.

Lays the window description out the way the skin framework does (vertical,
horizontal and tab layouts, fixed sizes, paddings, insets, child padding and
alignment), places the rendered pictures at their positions (nine-grid
corners, dest offsets, the progress fill) and the texts in the window's fonts,
and renders the result with rsvg-convert. It is a close approximation for
judging the look, not the framework itself: text metrics come from the
fonts installed here.

    python3 skin/tools/preview.py --skin build/skin/stage --window mainWnd.xml \
        --page 2 --set installPrg.value=40 --out page2.png

--skin names the folder with the window descriptions and the rendered
res/ pictures (the build stages them in build/skin/stage). --page selects the
wizard page of the main window; --set name.attribute=value changes a
control, --hot and --pushed draw a button in that state, --frame picks the
animation frame, --no-shadow leaves out the drop shadow.
"""

import argparse
import base64
import html
import os
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

FONT_FAMILY = "Microsoft YaHei, WenQuanYi Micro Hei, sans-serif"
MARGIN = 24  # room for the drop shadow around the window


def ints(text, count=4):
    values = [int(v) if v.strip().lstrip("-").isdigit() else 0 for v in re.split(r"[,\s]", text or "")]
    return (values + [0] * count)[:count]


def argb(text):
    text = (text or "").lstrip("#")
    if text.lower().startswith("0x"):
        text = text[2:]
    try:
        value = int(text, 16)
    except ValueError:
        return None
    alpha = (value >> 24) & 0xFF
    return "#%06X" % (value & 0xFFFFFF), alpha / 255.0


def picture_string(text):
    """file, dest, corner of a picture attribute (bare name or key='value' pairs)."""
    if "='" not in text:
        return {"file": text, "dest": [0, 0, 0, 0], "corner": [0, 0, 0, 0], "fade": 255}
    pairs = dict(re.findall(r"(\w+)='([^']*)'", text))
    return {
        "file": pairs.get("file", pairs.get("res", "")),
        "dest": ints(pairs.get("dest")),
        "corner": ints(pairs.get("corner", pairs.get("scale9"))),
        "fade": int(pairs.get("fade", "255")),
    }


class Node:
    def __init__(self, element, parent=None):
        self.tag = element.tag
        self.attrs = dict(element.attrib)
        self.parent = parent
        self.children = [Node(child, self) for child in element if child.tag not in ("Font", "Default", "Image")]
        self.rect = (0, 0, 0, 0)
        self.page = 0

    def get(self, key, default=""):
        return self.attrs.get(key, default)

    def visible(self):
        return self.get("visible") != "false"

    def fixed(self):
        return int(self.get("width", "0") or 0), int(self.get("height", "0") or 0)

    def padding(self):
        return ints(self.get("padding"))

    def is_tab(self):
        return self.tag == "TabLayout"


class Window:
    def __init__(self, path, skin_dir):
        self.skin_dir = skin_dir
        root = ET.parse(path).getroot()
        self.attrs = dict(root.attrib)
        self.fonts = {}
        self.default_font = (14, False)
        for font in root.findall("Font"):
            entry = (int(font.get("size", "12")), font.get("bold") == "true")
            self.fonts[font.get("id")] = entry
            if font.get("default") == "true":
                self.default_font = entry
        top = [child for child in root if child.tag not in ("Font", "Default", "Image")]
        self.root = Node(top[0])
        self.width, self.height = ints(self.attrs.get("size"), 2)

    def font(self, node):
        return self.fonts.get(node.get("font"), self.default_font) if node.get("font") else self.default_font

    def named(self, name, node=None):
        node = node or self.root
        if node.get("name") == name:
            return node
        for child in node.children:
            found = self.named(name, child)
            if found:
                return found
        return None


# ---- layout -------------------------------------------------------------


def estimate(window, node, available_w, available_h):
    width, height = node.fixed()
    if node.tag in ("Label", "Button", "CheckBox", "Option", "Edit", "SequenceLabel", "Progress") and height == 0:
        if node.get("multiline") != "true":
            height = window.font(node)[0] + 8
    return width, height


def layout(window, node, rect):
    node.rect = rect
    left, top, right, bottom = rect
    inset = ints(node.get("inset"))
    content = (left + inset[0], top + inset[1], right - inset[2], bottom - inset[3])
    children = [child for child in node.children if child.visible()]
    if node.is_tab():
        for index, child in enumerate(node.children):
            if index == node.page:
                pad = child.padding()
                w, h = child.fixed()
                cl, ct = content[0] + pad[0], content[1] + pad[1]
                cw = w or (content[2] - content[0] - pad[0] - pad[2])
                ch = h or (content[3] - content[1] - pad[1] - pad[3])
                layout(window, child, (cl, ct, cl + cw, ct + ch))
        return
    if node.tag in ("VerticalLayout", "VBox"):
        stack(window, node, children, content, vertical=True)
    elif node.tag in ("HorizontalLayout", "HBox"):
        stack(window, node, children, content, vertical=False)
    else:
        for child in children:
            layout(window, child, content)


def stack(window, node, children, content, vertical):
    W, H = content[2] - content[0], content[3] - content[1]
    main_total = H if vertical else W
    gap = int(node.get("childpadding", "0") or 0)
    sizes, fixed_total, flexible = [], 0, 0
    for child in children:
        pad = child.padding()
        est_w, est_h = estimate(window, child, W, H)
        size = est_h if vertical else (child.fixed()[0] and est_w)
        if size == 0:
            flexible += 1
        fixed_total += size + ((pad[1] + pad[3]) if vertical else (pad[0] + pad[2]))
        sizes.append(size)
    fixed_total += gap * max(len(children) - 1, 0)
    share = max((main_total - fixed_total) // flexible, 0) if flexible else 0
    position = content[1] if vertical else content[0]
    flexible_seen = 0
    for child, size in zip(children, sizes):
        pad = child.padding()
        if size == 0:
            flexible_seen += 1
            size = share
            if flexible_seen == flexible:
                size = max(main_total - fixed_total - share * (flexible - 1), 0)
        cross_fixed = child.fixed()[0] if vertical else child.fixed()[1]
        if vertical:
            width = min(cross_fixed or 9999, W - pad[0] - pad[2])
            align = node.get("childalign")
            if align == "center":
                x = content[0] + W // 2 - width // 2
            elif align == "right":
                x = content[2] - pad[2] - width
            else:
                x = content[0] + pad[0]
            y = position + pad[1]
            layout(window, child, (x, y, x + width, y + size))
            position = y + size + pad[3] + gap
        else:
            height = min(cross_fixed or 9999, H - pad[1] - pad[3])
            valign = node.get("childvalign")
            if valign == "vcenter":
                y = content[1] + H // 2 - height // 2
            elif valign == "bottom":
                y = content[3] - pad[3] - height
            else:
                y = content[1] + pad[1]
            x = position + pad[0]
            layout(window, child, (x, y, x + size, y + height))
            position = x + size + pad[2] + gap


# ---- drawing ------------------------------------------------------------


class Canvas:
    def __init__(self, skin_dir):
        self.skin_dir = skin_dir
        self.parts = []
        self.cache = {}

    def picture(self, name):
        path = os.path.join(self.skin_dir, name.replace("\\", "/"))
        if path not in self.cache:
            if not os.path.exists(path):
                self.cache[path] = None
            else:
                with open(path, "rb") as f:
                    data = f.read()
                size = (int.from_bytes(data[16:20], "big"), int.from_bytes(data[20:24], "big"))
                self.cache[path] = ("data:image/png;base64," + base64.b64encode(data).decode(), size)
        return self.cache[path]

    def image(self, drawing, rect):
        pic = self.picture(drawing["file"])
        if not pic or rect[2] <= rect[0] or rect[3] <= rect[1]:
            return
        href, (pw, ph) = pic
        left, top, right, bottom = rect
        dest = drawing["dest"]
        if any(dest):
            left, top, right, bottom = left + dest[0], top + dest[1], min(right, left + dest[2]), min(bottom, top + dest[3])
        cl, ct, cr, cb = drawing["corner"]
        opacity = drawing["fade"] / 255.0
        xs_dst = [left, left + cl, right - cr, right]
        ys_dst = [top, top + ct, bottom - cb, bottom]
        xs_src = [0, cl, pw - cr, pw]
        ys_src = [0, ct, ph - cb, ph]
        for row in range(3):
            for col in range(3):
                dw, dh = xs_dst[col + 1] - xs_dst[col], ys_dst[row + 1] - ys_dst[row]
                sw, sh = xs_src[col + 1] - xs_src[col], ys_src[row + 1] - ys_src[row]
                if dw <= 0 or dh <= 0 or sw <= 0 or sh <= 0:
                    continue
                self.parts.append(
                    f'<svg x="{xs_dst[col]}" y="{ys_dst[row]}" width="{dw}" height="{dh}" '
                    f'viewBox="{xs_src[col]} {ys_src[row]} {sw} {sh}" preserveAspectRatio="none" opacity="{opacity}">'
                    f'<image href="{href}" width="{pw}" height="{ph}"/></svg>')

    def fill(self, rect, color, rx=0):
        c = argb(color)
        if not c or c[1] == 0:
            return
        self.parts.append(f'<rect x="{rect[0]}" y="{rect[1]}" width="{rect[2]-rect[0]}" height="{rect[3]-rect[1]}" '
                          f'rx="{rx}" fill="{c[0]}" fill-opacity="{c[1]:.3f}"/>')

    def border(self, rect, color, width, rx=0):
        c = argb(color)
        if not c:
            return
        h = width / 2.0
        self.parts.append(f'<rect x="{rect[0]+h}" y="{rect[1]+h}" width="{rect[2]-rect[0]-width}" '
                          f'height="{rect[3]-rect[1]-width}" rx="{rx}" fill="none" stroke="{c[0]}" stroke-width="{width}"/>')

    def text(self, rect, text, color, size, bold, align, multiline, vcenter_lines):
        if not text:
            return
        c = argb(color) or ("#000000", 1.0)
        width = rect[2] - rect[0]
        lines = []
        for paragraph in text.replace("\r\n", "\n").split("\n"):
            lines.extend(wrap(paragraph, width, size) if multiline else [paragraph])
        line_height = round(size * 1.45)
        block = line_height * len(lines)
        top = rect[1] + max((rect[3] - rect[1] - block) // 2, 0) if vcenter_lines else rect[1]
        anchor = {"center": "middle", "right": "end"}.get(align, "start")
        x = {"middle": (rect[0] + rect[2]) / 2, "end": rect[2]}.get(anchor, rect[0])
        weight = "bold" if bold else "normal"
        for i, line in enumerate(lines):
            y = top + line_height * i + line_height / 2 + size * 0.36
            self.parts.append(
                f'<text x="{x}" y="{y}" font-family="{FONT_FAMILY}" font-size="{size}" font-weight="{weight}" '
                f'fill="{c[0]}" text-anchor="{anchor}">{html.escape(line)}</text>')


def char_width(ch, size):
    return size if ord(ch) > 0x2E80 else size * 0.56


def wrap(text, width, size):
    lines, current, current_w = [], "", 0.0
    for ch in text:
        w = char_width(ch, size)
        if current and current_w + w > width:
            lines.append(current)
            current, current_w = "", 0.0
        current += ch
        current_w += w
    lines.append(current)
    return lines


def align_of(node, default):
    value = node.get("align", "")
    found = default
    for word in ("left", "center", "right"):
        if word in value:
            found = word
    return found


def paint(window, canvas, node, states):
    if not node.visible():
        return
    rect = node.rect
    name = node.get("name")
    state = states.get(name, "")
    round_w = ints(node.get("borderround"), 2)[0]
    canvas.fill(rect, node.get("bkcolor"), round_w / 2)
    if node.get("bkimage"):
        canvas.image(picture_string(node.get("bkimage")), rect)
    tag = node.tag
    if tag in ("Button", "CheckBox", "Option", "Edit"):
        selected = node.get("selected") == "true"
        disabled = node.get("enabled") == "false"
        choice = None
        if selected and tag != "Edit":
            choice = node.get("selectedhotimage") if state == "hot" else None
            choice = choice or node.get("selectedimage")
        if not choice:
            key = {"hot": "hotimage", "pushed": "pushedimage", "focused": "focusedimage"}.get(state)
            if disabled:
                key = "disabledimage"
            choice = (node.get(key) if key else None) or node.get("normalimage")
        if choice and canvas.picture(picture_string(choice)["file"]):
            canvas.image(picture_string(choice), rect)
        elif choice and disabled:
            canvas.image(picture_string(node.get("normalimage")), rect)
        fore = node.get("hotforeimage") if state == "hot" else None
        fore = fore or node.get("foreimage")
        if fore:
            canvas.image(picture_string(fore), rect)
    if tag == "Progress":
        low, high = int(node.get("min", "0")), int(node.get("max", "100"))
        value = min(max(int(node.get("value", "0")), low), high)
        drawing = picture_string(node.get("foreimage"))
        width = (value - low) * (rect[2] - rect[0]) // max(high - low, 1)
        drawing["dest"] = [0, 0, width, rect[3] - rect[1]]
        if width > 0:
            canvas.image(drawing, rect)
    if tag == "SequenceLabel":
        pattern = node.get("sequencebkimage")
        frame = states.get("__frame__", 0)
        canvas.image(picture_string(pattern.replace("%.3d", "%03d" % frame)), rect)
    if tag in ("Label", "Button", "CheckBox", "Option", "Edit", "SequenceLabel"):
        size, bold = window.font(node)
        color = node.get("textcolor") or window.attrs.get("defaultfontcolor", "#FF000000")
        if state == "hot" and node.get("hottextcolor"):
            color = node.get("hottextcolor")
        if state == "pushed" and node.get("pushedtextcolor"):
            color = node.get("pushedtextcolor")
        if node.get("enabled") == "false":
            color = node.get("disabledtextcolor") or window.attrs.get("disabledfontcolor", "#FFA7A6AA")
        tp = ints(node.get("textpadding") or ("4,3,4,3" if tag == "Edit" else ""))
        area = (rect[0] + tp[0], rect[1] + tp[1], rect[2] - tp[2], rect[3] - tp[3])
        multiline = node.get("multiline") == "true"
        canvas.text(area, node.get("text"), color, size, bold, align_of(node, "left"), multiline, True)
    if node.get("bordersize") and node.get("bordercolor"):
        canvas.border(rect, node.get("bordercolor"), int(node.get("bordersize")), round_w / 2)
    for child in node.children:
        if not node.is_tab() or node.children.index(child) == node.page:
            paint(window, canvas, child, states)


def select_page(window, page):
    """What the main window does on a page change: background, title page,
    the title buttons hidden while installing, the back button on page 1 only."""
    tabs = window.named("mainTabLt")
    if not tabs:
        return
    tabs.page = page
    title = window.named("titleTabLt")
    if title:
        title.page = {0: 1, 1: 1, 2: 1, 3: 2}.get(page, 0)
    container = window.named("winCtn")
    if container:
        container.attrs["bkimage"] = "res\\mainWnd\\bg%d.png" % (page + 1 if page in (0, 1, 2, 3) else 1)
    group = window.named("titleGrpCtn")
    if group:
        group.attrs["visible"] = "false" if page == 2 else "true"
    back = window.named("backBtn")
    if back:
        back.attrs["visible"] = "true" if page == 1 else "false"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--skin", required=True)
    parser.add_argument("--window", required=True)
    parser.add_argument("--page", type=int, default=0)
    parser.add_argument("--set", action="append", default=[])
    parser.add_argument("--hot", action="append", default=[])
    parser.add_argument("--pushed", action="append", default=[])
    parser.add_argument("--frame", type=int, default=0)
    parser.add_argument("--no-shadow", action="store_true")
    parser.add_argument("--out", required=True)
    args = parser.parse_args()

    window = Window(os.path.join(args.skin, args.window), args.skin)
    select_page(window, args.page)
    for item in args.set:
        target, value = item.split("=", 1)
        name, attribute = target.rsplit(".", 1)
        node = window.named(name)
        if not node:
            sys.exit(f"no control named {name}")
        node.attrs[attribute] = value
    states = {"__frame__": args.frame}
    states.update({name: "hot" for name in args.hot})
    states.update({name: "pushed" for name in args.pushed})

    layout(window, window.root, (0, 0, window.width, window.height))
    canvas = Canvas(args.skin)
    paint(window, canvas, window.root, states)

    corner = ints(window.attrs.get("roundcorner"), 2)[0] / 2
    margin = 0 if args.no_shadow else MARGIN
    W, H = window.width + 2 * margin, window.height + 2 * margin
    shadow = "" if args.no_shadow else (
        f'<filter id="soft" x="-20%" y="-20%" width="140%" height="140%"><feGaussianBlur stdDeviation="7"/></filter>'
        f'<rect x="{margin+1}" y="{margin+3}" width="{window.width}" height="{window.height}" rx="{corner+2}" '
        f'fill="#003B76" fill-opacity="0.22" filter="url(#soft)"/>')
    svg = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{W}" height="{H}" viewBox="0 0 {W} {H}">'
           f'<defs><clipPath id="region"><rect width="{window.width}" height="{window.height}" rx="{corner}"/></clipPath></defs>'
           f'{shadow}<g transform="translate({margin} {margin})" clip-path="url(#region)">'
           f'<rect width="{window.width}" height="{window.height}" fill="#FFFFFF"/>'
           + "\n".join(canvas.parts) + "</g></svg>")
    with tempfile.NamedTemporaryFile("w", suffix=".svg", delete=False) as f:
        f.write(svg)
        temp = f.name
    try:
        subprocess.run(["rsvg-convert", "-f", "png", "-o", args.out, temp], check=True)
    finally:
        os.unlink(temp)


if __name__ == "__main__":
    main()
