local s = [[long
string]] .. 'a' .. "\u{48}" print(#s, s:upper(), ('x'):rep(3))
