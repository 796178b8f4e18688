// A compiled file that ends early or was altered is refused with Squirrel 3.1's texts.
writeclosuretofile("good.cnut", function(a) { return "ran " + a })
local src = file("good.cnut", "rb")
local good = src.readblob(src.len())
src.close()
// a copy of the good file cut to n bytes, or with the byte at 'at' flipped
function variant(n, at) {
  local b = blob(n)
  for (local i = 0; i < n; i++) b[i] = good[i] ^ (i == at ? 0xFF : 0)
  local out = file("bad.cnut", "wb")
  out.writeblob(b)
  out.close()
  try { return loadfile("bad.cnut")(1) } catch (e) { return e }
}
local len = good.len()
foreach (c in [[len, -1], [3, -1], [20, -1], [len - 1, -1], [len, 2], [len, 8], [len, 12]])
  print(variant(c[0], c[1]) + "\n")
// expect: ran 1
// expect: io error, read function failure, the origin stream could be corrupted/trucated
// expect: io error, read function failure, the origin stream could be corrupted/trucated
// expect: io error, read function failure, the origin stream could be corrupted/trucated
// expect: invalid or corrupted closure stream
// expect: invalid or corrupted closure stream
// expect: invalid or corrupted closure stream
