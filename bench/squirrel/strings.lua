-- String building and concatenation.
local total, s = 0, ""
for i = 0, 2999999 do
  local piece = "item" .. i .. ":" .. (i * 3) .. ";"
  s = s .. piece
  total = total + #piece
  if #s > 2000 then total = total + #s; s = "" end
end
print(total)
