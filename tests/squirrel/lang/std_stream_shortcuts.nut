// writen and len on blobs and files, their errors included: the same bytes and texts however the engine
// runs them.
local b = blob(0)
foreach (f in ['l', 'i', 's', 'w', 'c', 'b', 'f', 'd']) b.writen(-2.75, f)
b.writen(300, 'b'); b.writen(70000.0, 'w'); b.writen(1, 'i'.tofloat())
print(b.len() + " " + b.tell() + "\n")
b.seek(0)
local back = []
foreach (f in ['l', 'i', 's', 'w', 'c', 'b', 'f', 'd', 'b', 'w', 'i']) back.append(b.readn(f))
foreach (x in back) print(x + " ")
print("\n")
local file = ::file("strm.tmp", "wb+")
file.writen(0x01020304, 'i')
print(file.len() + "\n")
file.close()
class Other {}
local bad = [
    @() b.writen(1, 'q'), @() b.writen(1, 0), @() b.writen("1", 'i'), @() b.writen(1), @() b.len(1),
    @() file.writen(1, 'i'), @() file.len(), @() b.writen.call({}, 1, 'i'), @() b.len.call([]),
    @() b.writen.call(file, 1, 'q'), @() b.len.call(file), @() b.writen.call(Other(), 1, 'i'), @() b.len.call(Other())
]
foreach (i, c in bad) {
    try { print(i + ": " + c() + "\n") } catch (e) { print(i + ": " + e + "\n") }
}
print(typeof b.writen(1, 'b') + "\n")
// expect: 37 37
// expect: -2 -2 -2 65534 -2 254 -2.75 -2.75 44 4464 1 
// expect: 4
// expect: 0: invalid format
// expect: 1: invalid format
// expect: 2: parameter 1 has an invalid type 'string' ; expected: 'integer|float'
// expect: 3: wrong number of parameters
// expect: 4: wrong number of parameters
// expect: 5: the stream is invalid
// expect: 6: the stream is invalid
// expect: 7: parameter 0 has an invalid type 'table' ; expected: 'instance'
// expect: 8: parameter 0 has an invalid type 'array' ; expected: 'instance'
// expect: 9: the stream is invalid
// expect: 10: the stream is invalid
// expect: 11: invalid type tag
// expect: 12: invalid type tag
// expect: null
