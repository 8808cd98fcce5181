import { describe, expect, it } from "vitest";
import { moveBlock, swap } from "../../src/galleries/design/rearrange";

const order = ["a", "b", "c", "d", "e", "f"];

describe("rearranging the grid", () => {
  it("dragging one photo over another swaps the two", () => {
    expect(swap(order, "b", "e")).toEqual(["a", "e", "c", "d", "b", "f"]);
    expect(swap(order, "b", "b")).toEqual(order);
  });

  it.each([
    ["three selected onto a fourth go in front of it, in their order", ["e", "a", "c"], "d", ["b", "a", "c", "e", "d", "f"]],
    ["a block dropped on the first photo", ["c", "f"], "a", ["c", "f", "a", "b", "d", "e"]],
    ["a block dropped on one of its own changes nothing", ["a", "c", "e"], "c", order],
    ["a block over a name that is not there changes nothing", ["a"], "zz", order],
  ])("%s", (_, selected, over, expected) => {
    expect(moveBlock(order, new Set(selected), over)).toEqual(expected);
  });
});
