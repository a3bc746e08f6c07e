-- Cheers every combo and counts the lines of each level until the script is stopped
-- (Scripts > Running, or Esc in the console).
local lines = 0
qz.on("start", function(level)
    lines = 0
    print("Level " .. level .. ": good luck!")
end)
qz.on("line", function(length, colour, points)
    lines += 1
    print("Line " .. lines .. ": " .. length .. " glorbits, " .. points .. " points")
end)
qz.on("combo", function(combo)
    print(string.rep("!", combo) .. " Combo x" .. combo)
end)
print("Listening: play a level and watch this window.")
