"""Builds the LibreOffice Calc extension Voltaryx-<version>.oxt: the add-in's
component (calc/voltaryx_calc.py), its interface compiled to an .rdb with
unoidl-write, the function wizard's texts (CalcAddIns.xcu), the job that
rewrites Excel's _xll. formulas when a workbook is opened (Jobs.xcu), and
the C library for Linux x86-64 and 32-bit and 64-bit Windows.

The interface and the wizard's texts come from what the add-in registers,
as the built command-line tool shows it: the functions in catalogue order,
their argument names, and the function and argument helps. The add-in
registers one set of texts, in Chinese; the wizard shows them under a
Chinese (zh-CN) and an English (en-US) interface alike.

    python3 -m voltaryx_tools.calc.make_extension --voltaryx PATH --version V \\
        --linux-x86-64 SO --windows-x86 DLL --windows-x86-64 DLL --out OXT
"""
import argparse
import os
import re
import subprocess
import tempfile
import zipfile
from xml.sax.saxutils import escape, quoteattr

from voltaryx_tools import SOURCE
from voltaryx_tools.catalogue import registrations as addin

MODULE = "org.voltaryx.calc"
INTERFACE = "XVoltaryx"
IMPLEMENTATION = MODULE + ".Functions"
FIXUP = MODULE + ".FormulaFixup"
LOCALES = ("zh-CN", "en-US")
UNOIDL_WRITE = "/usr/lib/libreoffice/sdk/bin/unoidl-write"
OFFICE_TYPES = "/usr/lib/libreoffice/program/types.rdb"
# The parameter of ResistorParallel, whose arguments are any number of
# values and ranges.
RECORDS_PARAMETER = "resistances"
COMPONENT = os.path.join(SOURCE, "calc", "voltaryx_calc.py")
LIBRARIES = {
    "linux_x86_64": "libvoltaryx.so",
    "windows_x86": "voltaryx.dll",
    "windows_x86_64": "voltaryx.dll",
}


def takes_records(registration):
    return set(registration["type_text"].rstrip("$")) == {"U"}


def identifier(name, taken):
    """An IDL name for an argument name (which may hold letters such as
    θ): its ASCII letters, digits and underscores, made unique. IDL allows
    an underscore only in a name that starts with a capital."""
    ascii_name = re.sub(r"[^A-Za-z0-9_]", "", name.replace("θ", "theta")) or "x"
    if not ascii_name[0].isupper():
        ascii_name = ascii_name.replace("_", "")
    if not ascii_name[0].isalpha():
        ascii_name = "x" + ascii_name
    candidate, n = ascii_name, 2
    while candidate.lower() in taken:
        candidate, n = "%s%d" % (ascii_name, n), n + 1
    taken.add(candidate.lower())
    return candidate


def parameters(registration):
    """(IDL name, name shown, help) of each parameter."""
    if takes_records(registration):
        return [(RECORDS_PARAMETER, ",".join(registration["arguments"]), registration["argument_helps"][0])]
    taken = set()
    return [(identifier(a, taken), a, h) for a, h in zip(registration["arguments"], registration["argument_helps"])]


def idl(names, registrations):
    lines = ["module org { module voltaryx { module calc {", "",
             "interface %s : com::sun::star::uno::XInterface {" % INTERFACE]
    for name in names:
        r = registrations[name]
        if takes_records(r):
            params = ["[in] sequence<any> %s" % RECORDS_PARAMETER]
        else:
            params = ["[in] any %s" % p for p, _, _ in parameters(r)]
        lines.append("    sequence< sequence< any > > %s(%s);" % (name, ", ".join(params)))
    lines += ["};", "", "}; }; };", ""]
    return "\n".join(lines)


def localized(prop, text):
    values = "".join("<value xml:lang=%s>%s</value>" % (quoteattr(lang), escape(text)) for lang in LOCALES)
    return '<prop oor:name="%s">%s</prop>' % (prop, values)


def calc_addins(names, registrations):
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<oor:component-data xmlns:oor="http://openoffice.org/2001/registry" '
           'xmlns:xs="http://www.w3.org/2001/XMLSchema" oor:name="CalcAddIns" oor:package="org.openoffice.Office">',
           '<node oor:name="AddInInfo">',
           '<node oor:name="%s" oor:op="replace">' % IMPLEMENTATION,
           '<node oor:name="AddInFunctions">']
    for name in names:
        r = registrations[name]
        out.append('<node oor:name="%s" oor:op="replace">' % name)
        out.append(localized("DisplayName", name))
        out.append(localized("Description", r["help"]))
        out.append('<prop oor:name="Category"><value>Add-In</value></prop>')
        out.append('<node oor:name="Parameters">')
        for parameter, shown, help_text in parameters(r):
            out.append('<node oor:name="%s" oor:op="replace">%s%s</node>'
                       % (parameter, localized("DisplayName", shown), localized("Description", help_text)))
        out.append("</node>")
        out.append("</node>")
    out += ["</node>", "</node>", "</node>", "</oor:component-data>", ""]
    return "\n".join(out)


JOBS = """<?xml version="1.0" encoding="UTF-8"?>
<oor:component-data xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" oor:name="Jobs" oor:package="org.openoffice.Office">
<node oor:name="Jobs">
<node oor:name="VoltaryxFormulaFixup" oor:op="replace">
<prop oor:name="Service"><value>%s</value></prop>
</node>
</node>
<node oor:name="Events">
<node oor:name="OnLoadFinished" oor:op="fuse">
<node oor:name="JobList">
<node oor:name="VoltaryxFormulaFixup" oor:op="replace"/>
</node>
</node>
</node>
</oor:component-data>
""" % FIXUP

# The component's implementations and the services each offers, declared
# for LibreOffice to read when the extension is added (passive
# registration). The older way, a uno-component entry for the .py, has
# unopkg start a separate process to register it into a registry file, and
# that step now and then fails or crashes unopkg when several profiles are
# being set up at once.
COMPONENTS = """<?xml version="1.0" encoding="UTF-8"?>
<components xmlns="http://openoffice.org/2010/uno-components">
<component loader="com.sun.star.loader.Python" uri="voltaryx_calc.py">
<implementation name="%s"><service name="com.sun.star.sheet.AddIn"/></implementation>
<implementation name="%s"><service name="%s"/><service name="com.sun.star.task.Job"/></implementation>
</component>
</components>
""" % (IMPLEMENTATION, FIXUP, FIXUP)

MANIFEST = """<?xml version="1.0" encoding="UTF-8"?>
<manifest:manifest xmlns:manifest="http://openoffice.org/2001/manifest">
<manifest:file-entry manifest:full-path="XVoltaryx.rdb" manifest:media-type="application/vnd.sun.star.uno-typelibrary;type=RDB"/>
<manifest:file-entry manifest:full-path="voltaryx_calc.components" manifest:media-type="application/vnd.sun.star.uno-components"/>
<manifest:file-entry manifest:full-path="CalcAddIns.xcu" manifest:media-type="application/vnd.sun.star.configuration-data"/>
<manifest:file-entry manifest:full-path="Jobs.xcu" manifest:media-type="application/vnd.sun.star.configuration-data"/>
</manifest:manifest>
"""


def description(version):
    platforms = ",".join(LIBRARIES)
    return """<?xml version="1.0" encoding="UTF-8"?>
<description xmlns="http://openoffice.org/extensions/description/2006" xmlns:xlink="http://www.w3.org/1999/xlink">
<identifier value="%s"/>
<version value="%s"/>
<platform value="%s"/>
<display-name>
<name lang="zh-CN">Voltaryx 电气电子工程计算函数</name>
<name lang="en-US">Voltaryx electrical engineering functions</name>
</display-name>
</description>
""" % (MODULE, escape(version), platforms)


def compile_interface(idl_text, work):
    source = os.path.join(work, INTERFACE + ".idl")
    with open(source, "w", encoding="utf-8") as f:
        f.write(idl_text)
    rdb = os.path.join(work, INTERFACE + ".rdb")
    subprocess.run([UNOIDL_WRITE, OFFICE_TYPES, source, rdb], check=True)
    with open(rdb, "rb") as f:
        return f.read()


def build(voltaryx, version, libraries, out):
    names = addin.function_names(voltaryx)
    registrations = addin.registrations(voltaryx, names)
    with tempfile.TemporaryDirectory() as work:
        rdb = compile_interface(idl(names, registrations), work)
    with open(COMPONENT, encoding="utf-8") as f:
        component = f.read()
    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    partial = out + ".part"
    with zipfile.ZipFile(partial, "w", zipfile.ZIP_DEFLATED) as oxt:
        oxt.writestr("META-INF/manifest.xml", MANIFEST)
        oxt.writestr("description.xml", description(version))
        oxt.writestr(INTERFACE + ".rdb", rdb)
        oxt.writestr("voltaryx_calc.py", component)
        oxt.writestr("voltaryx_calc.components", COMPONENTS)
        oxt.writestr("CalcAddIns.xcu", calc_addins(names, registrations))
        oxt.writestr("Jobs.xcu", JOBS)
        for platform, path in libraries.items():
            oxt.write(path, "lib/%s/%s" % (platform, LIBRARIES[platform]))
    os.replace(partial, out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--voltaryx", required=True)
    parser.add_argument("--version", required=True)
    # --linux-x86-64 and the others: the library of each platform.
    for platform in LIBRARIES:
        parser.add_argument("--" + platform.replace("_", "-"), dest=platform, required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    build(args.voltaryx, args.version, {platform: getattr(args, platform) for platform in LIBRARIES}, args.out)


if __name__ == "__main__":
    main()
