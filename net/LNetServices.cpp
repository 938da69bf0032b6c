/*
 * Calls the three installers one after another and returns nothing to the caller.
 */
#include "net/LNetServices.h"

#include "net/components/LComponentServer.h"
#include "net/mail/LMailApplication.h"
#include "net/mail/LSmtpClient.h"

void LInstallNetServices() {
    LInstallSmtpMailSender();
    LInstallMailApplicationSender();
    LInstallComponentServer();
}
