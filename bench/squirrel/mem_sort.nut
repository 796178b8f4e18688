// Peak memory: sorting an array of a million integers.
local a = array(1000000), salt = 1
for (local i = 0; i < 1000000; i++) {
    salt = (salt * 1103515245 + 12345) % 2147483648
    a[i] = salt % 1000000
}
a.sort()
print(a[0] + " " + a[999999] + "\n")
