// Arguments after the script name arrive in vargv.
// args: one 2 three
print(vargv.len() + "\n") // expect: 3
foreach (a in vargv) print(a + "|")
print("\n") // expect: one|2|three|
print(typeof vargv[1] + "\n") // expect: string
