# The tables of a manual page's source (tbl): a line for each row whose number of fields is
# not the number of columns of the table's format, and "HEADER" with each table's first row,
# its fields split by tabs, for the caller to look for in the rendered page.
/^\.TS/ { state = "options"; tab = "\t"; next }
state == "options" && /;[ \t]*$/ {
  if (match($0, /tab\(.\)/)) tab = substr($0, RSTART + 4, 1)
  state = "format"
  next
}
state == "options" { state = "format" }
state == "format" {
  if ($0 ~ /\.[ \t]*$/) {
    line = $0
    sub(/\.[ \t]*$/, "", line)
    sub(/^[ \t]+/, "", line)
    columns = split(line, keys, /[ \t]+/)
    state = "rows"
    header = ""
  }
  next
}
state == "rows" && /^\.TE/ { state = ""; next }
state == "rows" && (/^[_=][ \t]*$/ || /^\./) { next }
state == "rows" {
  n = split($0, fields, tab)
  if (n != columns) printf "%d fields, not %d: %s\n", n, columns, $0
  if (header == "") {
    header = fields[1]
    for (i = 2; i <= n; i++) header = header "\t" fields[i]
    print "HEADER " header
  }
}
