#pragma once
// What the network layer provides to the layers below it, installed once at
// start-up: the SMTP and mail-program senders of the e-mail dispatch and the
// component server of install on demand.

void LInstallNetServices();
