{ Prints the palette of an export, one entry a line: dac_reg r g b. The record type is the
  program's to declare; the export only refers to it. }
program PrintPal;
type
  Pal_rec = record
    dac_reg, r, g, b: SmallInt;
  end;
{$I VGAPAL.PAS}
var
  i: Integer;
begin
  for i := 0 to 15 do
    WriteLn(VGA_pal[i].dac_reg, ' ', VGA_pal[i].r, ' ', VGA_pal[i].g, ' ', VGA_pal[i].b);
end.
