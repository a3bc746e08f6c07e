-- Prints the level being played, how it's going and the board, a row per line.
-- Each glorbit is a digit 1 to 6 (its colour); '.' is an empty cell, '-' no cell.
local game = qz.info.game()
if not game.level then
    print("No level is being played: start one, then run this again.")
    return
end
print("Level " .. game.level .. " (" .. game.type .. "), score " .. game.score .. " of " .. (game.target or 0))
if game.moves_left then print("Moves left: " .. game.moves_left) end
for _, row in game.board do
    print(row)
end
