-- Line Counter: a panel with the lines of the level being played, the longest of them and
-- the points they made, kept up by the game's events, and a menu item that starts again.
local lines, longest, points = 0, 0, 0

plugin.on("start", function(level)
    lines, longest, points = 0, 0, 0
end)

plugin.on("line", function(length, colour, made)
    lines += 1
    longest = math.max(longest, length)
    points += made
end)

plugin.panel{
    title = "Line Counter",
    draw = function(ui)
        local game = qz.info.game()
        if not game.level then
            ui.text("Start a level to count its lines.")
            return
        end
        ui.heading("Level " .. game.level)
        ui.text("Lines: " .. lines)
        ui.text("Longest: " .. longest)
        ui.text("Points from lines: " .. points)
        if game.target and game.target > 0 then
            ui.progress(math.min(game.score / game.target, 1), game.score .. " of " .. game.target)
        end
    end,
}

plugin.menu{
    label = "Start the level again",
    help = "Starts the level being played again and its count with it.",
    run = function() qz.game.restart{} end,
}
