local x = 3
return `{x} and {x / 2}`, string.format('%s %5.2f', x, x), table.concat({1, 2.5}, ',')
