-- Counts down without freezing the game: qz.wait pauses only this script.
-- It uses nothing but the engine's own functions, so any game can run it.
for n = 3, 1, -1 do
    print(n .. "...")
    qz.wait(1)
end
print("Go!")
