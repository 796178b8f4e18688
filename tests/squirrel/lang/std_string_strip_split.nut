// strip, lstrip, rstrip, split, startswith, endswith.
print("[" + strip("  \t hi there \n ") + "]\n") // expect: [hi there]
print("[" + lstrip("  x  ") + "]\n")            // expect: [x  ]
print("[" + rstrip("  x  ") + "]\n")            // expect: [  x]
print("[" + strip("   ") + "]\n")               // expect: []
local a = split("1.2-3;4/5", ".-/;")
print(a.len() + ":")
foreach (s in a) print(s + ",")
print("\n") // expect: 5:1,2,3,4,5,
local b = split("a,,b", ",")
print(b.len() + " [" + b[1] + "]\n") // expect: 3 []
print(split("abc", ",").len() + "\n") // expect: 1
print(startswith("squirrel", "squ") + " " + startswith("sq", "squirrel") + "\n") // expect: true false
print(endswith("squirrel", "rel") + " " + endswith("squirrel", "squ") + "\n")   // expect: true false
print(startswith("x", "") + "\n") // expect: true
