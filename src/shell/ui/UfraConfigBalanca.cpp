#include "shell/ui/UfraConfigBalanca.h"

#include "core/UConfig.h"
#include "shell/ui/UfraConfigImpressora.h"

#include <QComboBox>
#include <QFormLayout>

QStringList TfraConfigBalanca::Modelos()
{
    return {
        QStringLiteral("balNenhum"),     QStringLiteral("balFilizola"),   QStringLiteral("balToledo"),
        QStringLiteral("balToledo2090"), QStringLiteral("balToledo2180"), QStringLiteral("balUrano"),
        QStringLiteral("balLucasTec"),   QStringLiteral("balMagna"),      QStringLiteral("balDigitron"),
        QStringLiteral("balMagellan"),   QStringLiteral("balUranoPOP"),   QStringLiteral("balLider"),
        QStringLiteral("balRinnert"),    QStringLiteral("balMuller"),     QStringLiteral("balSaturno"),
        QStringLiteral("balAFTS"),       QStringLiteral("balGenerica"),   QStringLiteral("balLibratek"),
        QStringLiteral("balMicheletti"), QStringLiteral("balAlfa"),       QStringLiteral("balToledo9091_8530_8540")};
}

TfraConfigBalanca::TfraConfigBalanca(QWidget *parent) : TAbaConfiguracao(parent)
{
    setObjectName(QStringLiteral("tsBalanca"));
    setWindowTitle(QStringLiteral("Balança"));
    auto *form = new QFormLayout(this);
    cbBalanca = ConfigDispositivos::Lista(this, "cbBalanca", Modelos());
    cbPortaSerial = ConfigDispositivos::Lista(this, "cbPortaSerial", {});
    cbBaudBalanca = ConfigDispositivos::Lista(this, "cbBaudBalanca", ConfigDispositivos::Bauds());
    cbDataBits = ConfigDispositivos::Lista(this, "cbDataBits", ConfigDispositivos::DataBits());
    cbParity = ConfigDispositivos::Lista(this, "cbParity",
                                         {QStringLiteral("pNone"), QStringLiteral("pOdd"), QStringLiteral("pEven"),
                                          QStringLiteral("pMark"), QStringLiteral("pSpace")});
    cbStopBits = ConfigDispositivos::Lista(this, "cbStopBits",
                                           {QStringLiteral("s1"), QStringLiteral("s1eMeio"), QStringLiteral("s2")});
    cbHandShake = ConfigDispositivos::Lista(this, "cbHandShake",
                                            {QStringLiteral("hsNenhum"), QStringLiteral("hsXON_XOFF"),
                                             QStringLiteral("hsRTS_CTS"), QStringLiteral("hsDTR_DSR")});
    form->addRow(QStringLiteral("Balança"), cbBalanca);
    form->addRow(QStringLiteral("Porta Serial"), cbPortaSerial);
    form->addRow(QStringLiteral("Baud rate"), cbBaudBalanca);
    form->addRow(QStringLiteral("Data Bits"), cbDataBits);
    form->addRow(QStringLiteral("Parity"), cbParity);
    form->addRow(QStringLiteral("Stop Bits"), cbStopBits);
    form->addRow(QStringLiteral("Handshaking"), cbHandShake);
}

void TfraConfigBalanca::Carregar()
{
    TBalanca *bal = TConfigIni::GetInstance()->Balanca();
    ConfigDispositivos::Posicao(cbBalanca, bal->Modelo());
    ConfigDispositivos::CarregarPorta(cbPortaSerial, ConfigDispositivos::Portas(true), bal->Porta());
    cbBaudBalanca->setCurrentIndex(cbBaudBalanca->findText(QString::number(bal->Baud())));
    cbDataBits->setCurrentIndex(cbDataBits->findText(QString::number(bal->Data())));
    ConfigDispositivos::Posicao(cbParity, bal->Parity());
    ConfigDispositivos::Posicao(cbStopBits, bal->Stop());
    ConfigDispositivos::Posicao(cbHandShake, bal->HandShake());
}

bool TfraConfigBalanca::Validar(QString &erro, QWidget *&foco)
{
    // Without a scale the port is not used; with one it must be a port of this workstation.
    if (cbBalanca->currentIndex() > 0 && !ConfigDispositivos::PortaValida(cbPortaSerial->currentText())) {
        erro = QStringLiteral("Selecione a porta serial da balança.");
        foco = cbPortaSerial;
        return false;
    }
    int numero = 0;
    for (QComboBox *c : {cbBaudBalanca, cbDataBits}) {
        if (!ConfigDispositivos::InteiroDoTexto(c->currentText(), numero)) {
            erro = ConfigDispositivos::MensagemInteiroInvalido(c->currentText());
            foco = c;
            return false;
        }
    }
    return true;
}

void TfraConfigBalanca::Gravar()
{
    ConfigDispositivos::ExigirValida(*this);
    TBalanca *bal = TConfigIni::GetInstance()->Balanca();
    // A stored position that no list entry shows stays as it was.
    if (cbBalanca->currentIndex() >= 0) {
        bal->SetModelo(TACBrBALModelo(cbBalanca->currentIndex()));
    }
    bal->SetPorta(cbPortaSerial->currentText());
    bal->SetBaud(cbBaudBalanca->currentText().trimmed().toInt());
    bal->SetData(cbDataBits->currentText().trimmed().toInt());
    if (cbParity->currentIndex() >= 0) {
        bal->SetParity(TACBrSerialParity(cbParity->currentIndex()));
    }
    if (cbStopBits->currentIndex() >= 0) {
        bal->SetStop(TACBrSerialStop(cbStopBits->currentIndex()));
    }
    if (cbHandShake->currentIndex() >= 0) {
        bal->SetHandShake(TACBrHandShake(cbHandShake->currentIndex()));
    }
}
