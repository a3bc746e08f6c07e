local t = setmetatable({}, {__index = rawlen})
return table.concat(t, '', 1, 1e15)
