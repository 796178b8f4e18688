// Native method calls: conversions, lengths and blob number writes and reads.
local b = blob(0), s = "cartridge", arr = [1, 2, 3], t = {a = 1}, sum = 0
for (local r = 0; r < 50; r++) {
    b.seek(0)
    for (local i = 0; i < 50000; i++) {
        local f = i * 0.5
        sum += f.tointeger() + "12".tointeger() + s.len() + arr.len() + t.len() + i.tofloat().tointeger()
        b.writen(i, 'i')
    }
    b.seek(0)
    for (local i = 0; i < 50000; i++) sum += b.readn('i') + b.len()
}
print(sum + "\n")
