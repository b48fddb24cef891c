"""Writes data files in the CSV dialect of the data tables (src/data/CsvSection.h).

A table is a header line (column names), a type line and the records. A record is one line, or several
when it has array columns: the first line holds the row name and every single value, each further line
(its first cell empty) one more element of the array columns.
"""
import os


def cell_text(value):
    if value is None:
        return ""
    if value is True:
        return "TRUE"
    if value is False:
        return "FALSE"
    text = str(value)
    if "," in text or text.startswith('"'):
        if '",' in text:
            raise ValueError(f"the cell {text!r} cannot be written")
        return '"' + text + '"'
    return text


def table_lines(columns, rows, where):
    """columns: [(name, type)] including column 0; rows: [(name, {column: value or [values]})]."""
    names = [c for c, _ in columns]
    known = set(names)
    lines = [",".join(names), ",".join(t for _, t in columns)]
    for row_name, cells in rows:
        unknown = set(cells) - known
        if unknown:
            raise ValueError(f"{where}: row {row_name!r} names unknown columns {sorted(unknown)}")
        span = max([len(v) for v in cells.values() if isinstance(v, list)] + [1])
        for i in range(span):
            out = [cell_text(row_name) if i == 0 else ""]
            for name in names[1:]:
                value = cells.get(name)
                if isinstance(value, list):
                    out.append(cell_text(value[i]) if i < len(value) else "")
                else:
                    out.append(cell_text(value) if i == 0 else "")
            lines.append(",".join(out))
    return lines


def write_lines(path, lines):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


def write_table(path, columns, rows):
    write_lines(path, table_lines(columns, rows, os.path.basename(path)))
