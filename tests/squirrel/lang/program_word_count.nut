// Counting words in a table, then printing them in sorted order.
local text = "the quick brown fox jumps over the lazy dog the fox"
local counts = {}
foreach (w in split(text, " ")) {
    if (w in counts) counts[w]++
    else counts[w] <- 1
}
local keys = []
foreach (k, v in counts) keys.append(k)
keys.sort()
foreach (k in keys) print(k + "=" + counts[k] + " ")
print("\n") // expect: brown=1 dog=1 fox=2 jumps=1 lazy=1 over=1 quick=1 the=3 
print(counts.len() + "\n") // expect: 8
