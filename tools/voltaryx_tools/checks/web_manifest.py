"""Checks the assembled site's manifest.xml: well-formed; the add-in
manifest's required elements present and in the order the manifest schema
gives them; every resource id that is used defined; every URL under the
site's base URL and naming a file of the site; the icons PNG files of the
sizes they are declared as; the functions' namespace; and, as equivalent
add-ins, exactly the XLL file names of the Windows release
(packaging/contents.tsv).

    python3 -m voltaryx_tools.checks.web_manifest SITE_FOLDER BASE_URL SOURCE_FOLDER
"""

import os
import re
import sys
import xml.etree.ElementTree as ET
from pathlib import Path

from PIL import Image

from voltaryx_tools.checks.report import finish
from voltaryx_tools.packaging.make_zip import contents

APP = "{http://schemas.microsoft.com/office/appforoffice/1.1}"
OV = "{http://schemas.microsoft.com/office/taskpaneappversionoverrides}"
BT = "{http://schemas.microsoft.com/office/officeappbasictypes/1.0}"
XSI = "{http://www.w3.org/2001/XMLSchema-instance}"

# The children of OfficeApp (a task pane add-in) that the schema orders,
# those required marked True.
OFFICE_APP_ORDER = [("Id", True), ("AlternateId", False), ("Version", True), ("ProviderName", True),
                    ("DefaultLocale", True), ("DisplayName", True), ("Description", True),
                    ("IconUrl", False), ("HighResolutionIconUrl", False), ("SupportUrl", False),
                    ("AppDomains", False), ("Hosts", False), ("Requirements", False),
                    ("DefaultSettings", False), ("Permissions", True), ("VersionOverrides", False)]
VERSION_OVERRIDES_ORDER = [("Description", False), ("Requirements", False), ("Hosts", True),
                           ("Resources", False), ("EquivalentAddins", False)]


def local(tag):
    return tag.split("}", 1)[1] if "}" in tag else tag


def in_order(parent, order, failures, where):
    names = [local(child.tag) for child in parent]
    known = [name for name, _ in order]
    for name in names:
        if name not in known:
            failures.append("%s: unexpected element %s" % (where, name))
    positions = [known.index(n) for n in names if n in known]
    if positions != sorted(positions) or len(set(positions)) != len(positions):
        failures.append("%s: elements out of order or repeated: %s" % (where, names))
    for name, required in order:
        if required and name not in names:
            failures.append("%s: no %s" % (where, name))


def packaged_xlls(source):
    return [name for name, _ in contents(Path(source)) if name.lower().endswith(".xll")]


def main():
    site, base_url, source = sys.argv[1:4]
    failures = []
    root = ET.parse(os.path.join(site, "manifest.xml")).getroot()
    if root.tag != APP + "OfficeApp" or root.get(XSI + "type") != "TaskPaneApp":
        failures.append("the root is not a task pane OfficeApp")
    in_order(root, OFFICE_APP_ORDER, failures, "OfficeApp")
    if root.findtext(APP + "DefaultLocale") != "zh-CN":
        failures.append("DefaultLocale is not zh-CN")
    for name in ("DisplayName", "Description"):
        text = root.find(APP + name).get("DefaultValue", "")
        if not any("\u4e00" <= c <= "\u9fff" for c in text):
            failures.append("%s is not Chinese: %r" % (name, text))
    if [h.get("Name") for h in root.iter(APP + "Host")] != ["Workbook"]:
        failures.append("the host is not Excel alone")
    sets = {s.get("Name"): s.get("MinVersion") for s in root.iter(APP + "Set")}
    if sets != {"SharedRuntime": "1.1", "CustomFunctionsRuntime": "1.3"}:
        failures.append("requirement sets: %s" % sorted(sets.items()))
    with open(os.path.join(site, "manifest.xml"), encoding="utf-8") as f:
        text = f.read()
    if re.search(r"@[A-Z_]+@", text):
        failures.append("left to fill in: %s" % sorted(set(re.findall(r"@[A-Z_]+@", text))))
    for comment in re.findall(r"<!--.*?-->", text, re.DOTALL):
        if "https://" in comment or base_url.split("//", 1)[1].split("/")[0] in comment:
            failures.append("an address inside a comment: %r" % comment[:80])

    overrides = root.find(OV + "VersionOverrides")
    in_order(overrides, VERSION_OVERRIDES_ORDER, failures, "VersionOverrides")
    if local(list(overrides)[-1].tag) != "EquivalentAddins":
        failures.append("EquivalentAddins is not the last element of VersionOverrides")
    equivalents = [(e.findtext(OV + "FileName"), e.findtext(OV + "Type")) for e in overrides.iter(OV + "EquivalentAddin")]
    wanted = [(name, "XLL") for name in packaged_xlls(source)]
    if equivalents != wanted or len(wanted) != 2:
        failures.append("equivalent add-ins %s, the release's XLLs %s" % (equivalents, wanted))

    resources = {}
    for element in overrides.find(OV + "Resources").iter():
        if element.get("id") is not None and element.get("DefaultValue") is not None:
            resources[element.get("id")] = element
    used = [e.get("resid") for e in overrides.iter() if e.get("resid") is not None]
    for resid in used:
        if resid not in resources:
            failures.append("resource id %s used, not defined" % resid)
    for unused in sorted(set(resources) - set(used)):
        failures.append("resource %s defined, not used" % unused)
    if resources.get("Functions.Namespace") is None or resources["Functions.Namespace"].get("DefaultValue") != "VOLTARYX":
        failures.append("the functions' namespace is not VOLTARYX")
    if list(overrides.iter(OV + "Runtime")):
        for action in overrides.iter(OV + "Action"):
            if action.find(OV + "TaskpaneId") is not None:
                failures.append("an action under the shared runtime names a task pane id")
    point = [e for e in overrides.iter(OV + "ExtensionPoint") if e.get(XSI + "type") == "CustomFunctions"]
    runtime = [r.get("resid") for r in overrides.iter(OV + "Runtime")]
    if len(point) != 1 or runtime != [point[0].find(OV + "Page/" + OV + "SourceLocation").get("resid")]:
        failures.append("the custom functions' page is not the one shared runtime")
    for name in ("ShortStrings", "LongStrings"):
        limit = 125 if name == "ShortStrings" else 250
        for s in overrides.iter(BT + name):
            for string in s:
                if len(string.get("DefaultValue")) > limit:
                    failures.append("%s %s longer than %d" % (name, string.get("id"), limit))

    urls = [e.get("DefaultValue") for e in root.iter() if local(e.tag) in
            ("IconUrl", "HighResolutionIconUrl", "SupportUrl", "SourceLocation", "Url", "Image")
            and e.get("DefaultValue") is not None]
    for url in urls:
        if not url.startswith(base_url.rstrip("/") + "/"):
            failures.append("URL not under %s: %s" % (base_url, url))
        elif not os.path.isfile(os.path.join(site, url[len(base_url.rstrip("/")) + 1:])):
            failures.append("URL names no file of the site: %s" % url)
    # Declared sizes: the ribbon's images by their ids, the add-in's icon
    # 32 and its high-resolution icon 64 pixels.
    declared = [(resources[e.get("id")].get("DefaultValue"), int(e.get("id").rsplit(".", 1)[1]))
                for e in overrides.iter(BT + "Image") if e.get("id") is not None]
    declared += [(root.find(APP + "IconUrl").get("DefaultValue"), 32),
                 (root.find(APP + "HighResolutionIconUrl").get("DefaultValue"), 64)]
    for url, size in declared:
        if not url.startswith(base_url.rstrip("/") + "/"):
            continue
        resid = url
        with Image.open(os.path.join(site, url[len(base_url.rstrip("/")) + 1:])) as image:
            if image.format != "PNG" or image.size != (size, size):
                failures.append("%s: %s %s, declared %d" % (resid, image.format, image.size, size))

    sys.exit(finish("web_manifest", "manifest.xml for %s" % base_url, failures,
                    "names %s" % ", ".join(n for n, _ in wanted)))


if __name__ == "__main__":
    main()
