// String building and concatenation.
local total = 0, s = ""
for (local i = 0; i < 3000000; i++) {
    local piece = "item" + i + ":" + (i * 3) + ";"
    s += piece
    total += piece.len()
    if (s.len() > 2000) { total += s.len(); s = "" }
}
print(total + "\n")
