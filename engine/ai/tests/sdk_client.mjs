// A real MCP client (the official TypeScript SDK) playing the game: connect, list the
// tools, start a level, read the game and take its picture. It reaches the game over the
// loopback listener with the token ("http PORT TOKEN"), or through the game's --mcp bridge
// started as a program of its own ("bridge PROGRAM ARG... ", with the bridge's environment).
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StreamableHTTPClientTransport } from "@modelcontextprotocol/sdk/client/streamableHttp.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";

const [mode, ...rest] = process.argv.slice(2);
let transport;
if (mode === "http") {
  const [port, token] = rest;
  transport = new StreamableHTTPClientTransport(new URL(`http://127.0.0.1:${port}/mcp`), {
    requestInit: { headers: { Authorization: `Bearer ${token}` } },
  });
} else {
  const [command, ...args] = rest;
  transport = new StdioClientTransport({ command, args, env: process.env });
}
const client = new Client({ name: "sdk-test", version: "1.0.0" });
await client.connect(transport);
console.log("server", JSON.stringify(client.getServerVersion()));
const tools = await client.listTools();
console.log("tools", tools.tools.map(t => t.name).join(","));
const started = await client.callTool({ name: "game_start", arguments: { level: 3 } });
console.log("start", JSON.stringify(started));
const info = await client.callTool({ name: "info_game", arguments: {} });
console.log("info", info.structuredContent.level);
const pic = await client.callTool({ name: "view_picture", arguments: { width: 84 } });
console.log("picture", pic.content.map(c => c.type).join(","));
// A dotted name, as the tools' texts write commands, is answered with the tool meant.
try {
  await client.callTool({ name: "info.game", arguments: {} });
  console.log("dotted", "answered");
} catch (error) {
  console.log("dotted", error.message);
}
await client.close();
