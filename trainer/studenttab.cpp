/* studenttab: asks for the name of each of five faculties and four
   student counts for each, and prints each faculty's total. A name keeps
   its first 19 characters and a count its first 3; the rest of a longer
   line is dropped. */
#include "pc.h"

int main(void)
{
  char fac[20];       /* faculty name */
  char student[4];    /* one count as typed */
  short i, j;         /* faculty, count within the faculty */
  short sum_student;  /* total of the faculty's counts */

  clrscr();
  for (i = 0; i < 5; i++) {
    sum_student = 0;
    printf("FACLTy: ");
    gets(fac);
    for (j = 0; j < 4; j++) {
      printf("student[%d][%d] = ", i, j);
      gets(student);
      sum_student = sum_student + atol(student);
    }
    printf("%s students= %d\n", fac, sum_student);
  }
  getch();
  return 0;
}
