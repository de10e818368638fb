// The writer's browser bundles carry no types; ecrivain.ts states the little it uses.
declare module 'pdfmake/build/pdfmake';
declare module 'pdfmake/build/vfs_fonts';
