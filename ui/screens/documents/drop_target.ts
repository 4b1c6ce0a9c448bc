// The documents window as a drop target: it shows when files are dragged over it and lets the app
// take the drop itself (the app hands the page the path; the page reads no bytes).
import { useState } from "preact/hooks";

export interface DropTarget {
  dragging: boolean;
  setDragging: (dragging: boolean) => void;
  handlers: {
    onDragEnter: (event: DragEvent) => void;
    onDragOver: (event: DragEvent) => void;
    onDragLeave: (event: DragEvent) => void;
    onDrop: (event: DragEvent) => void;
  };
}

const holdsFiles = (event: DragEvent) => event.dataTransfer?.types.includes("Files") ?? false;

export function useDropTarget(): DropTarget {
  const [dragging, setDragging] = useState(false);
  return {
    dragging,
    setDragging,
    handlers: {
      onDragEnter: (event) => {
        if (!holdsFiles(event)) return;
        event.preventDefault();
        setDragging(true);
      },
      onDragOver: (event) => {
        if (!holdsFiles(event)) return;
        event.preventDefault();
        event.dataTransfer!.dropEffect = "copy";
      },
      onDragLeave: (event) => {
        const into = event.relatedTarget as Node | null;
        if (!into || !(event.currentTarget as Node).contains(into)) setDragging(false);
      },
      onDrop: (event) => {
        event.preventDefault();
        setDragging(false);
      },
    },
  };
}
