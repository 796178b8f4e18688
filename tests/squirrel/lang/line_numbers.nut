// Errors and stack levels name the line a statement starts on, whatever lines it spans.
function at() { return getstackinfos(2).line }
local lines = []
for (local k = 0;
     lines.append(at()) == null && k < 1;
     k++, lines.append(at())) {
    lines.append(at())
}
foreach (l in lines) print(l + " ")
print("\n")
local z = at() +
  at()
print(z + "\n")
local t = {}
local x = 1 +
  t.nope
// expect: 4 7 7 4 
// expect: 22
// expect runtime error: the index 'nope' does not exist
