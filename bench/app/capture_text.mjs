// The text every capture benchmark shows and drags over: a short report of eight lines.
export const kCaptureLines = [
  "Quarterly report",
  "Sales rose in every region this quarter, led by the north.",
  "The new warehouse opened two weeks ahead of plan.",
  "Costs held steady while volume grew by a fifth.",
  "• Hire two more people for the support desk",
  "• Move the spring launch to the first week of May",
  "• Review the shipping contracts before renewal",
  "Questions go to the operations team as usual.",
];
