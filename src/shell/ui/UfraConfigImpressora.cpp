#include "shell/ui/UfraConfigImpressora.h"

#include "core/ui/ComboBoxEx2.h"
#include "core/ui/EditEx.h"
#include "core/Exception.h"
#include "core/TextHelpers.h"
#include "core/UConfig.h"
#include "shell/ui/UBaseForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QSpinBox>
#include <algorithm>

namespace {

// The value a fresh settings file holds, which names no port of this system.
const QString UfraConfigImpressora_SemPorta = QStringLiteral("COM0");

// A network printer's raw port as the device layer opens it: "tcp:host:porta" (host a name, an
// IPv4 address or an IPv6 address in brackets; the port 9100 when not given).
bool UfraConfigImpressora_PortaDeRede(const QString &porta)
{
    static const QRegularExpression rede(
        QStringLiteral("^tcp:([A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?|\\[[0-9A-Fa-f:.]+\\])(:[0-9]{1,5})?$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = rede.match(porta.trimmed());
    return m.hasMatch() && (m.captured(3).isEmpty() || m.captured(3).mid(1).toInt() <= 65535);
}

} // namespace

namespace ConfigDispositivos {

QStringList ModelosImpressora()
{
    return {QStringLiteral("[3] Nenhuma"),       QStringLiteral("[0] Daruma DLL"), QStringLiteral("[1] Bematech POS"),
            QStringLiteral("[2] Spooler"),       QStringLiteral("[4] Epson POS"),  QStringLiteral("[5] Daruma POS"),
            QStringLiteral("[6] Elgin Spooler"), QStringLiteral("[7] Elgin POS"),  QStringLiteral("[8] Tanca POS")};
}

QStringList Impressoras(int codigo)
{
    return codigo == 2 || codigo == 6 ? QPrinterInfo::availablePrinterNames() : QStringList();
}

QStringList Portas(bool somenteSerial)
{
    QStringList portas;
    // The on-board serial ports first (the first ten, as a COM list would offer), then the USB
    // serial adapters, through which most receipt printers and scales are attached today.
    for (int i = 0; i < 10; ++i) {
        portas << QStringLiteral("/dev/ttyS%1").arg(i);
    }
    for (int i = 0; i < 10; ++i) {
        portas << QStringLiteral("/dev/ttyUSB%1").arg(i);
    }
    if (!somenteSerial) {
        portas << QStringLiteral("/dev/usb/lp0") << QStringLiteral("/dev/lp0") << QStringLiteral("/dev/lp1")
               << QStringLiteral("/dev/lp2");
    }
    return portas;
}

QStringList Bauds()
{
    return {QStringLiteral("110"),    QStringLiteral("300"),   QStringLiteral("600"),   QStringLiteral("1200"),
            QStringLiteral("2400"),   QStringLiteral("4800"),  QStringLiteral("9600"),  QStringLiteral("14400"),
            QStringLiteral("19200"),  QStringLiteral("38400"), QStringLiteral("56000"), QStringLiteral("57600"),
            QStringLiteral("115200"), QStringLiteral("230400")};
}

QStringList DataBits()
{
    return {QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8")};
}

void CarregarPorta(QComboBox *combo, const QStringList &portas, const QString &gravada)
{
    QStringList lista = portas;
    if (!gravada.isEmpty() && !lista.contains(gravada)) {
        lista << gravada;
    }
    combo->clear();
    combo->addItems(lista);
    combo->setCurrentIndex(int(lista.indexOf(gravada)));
}

bool PortaValida(const QString &porta)
{
    if (Portas(false).contains(porta)) {
        return true;
    }
    // Any other device node (a second USB printer, a symbolic name given by a udev rule).
    if (!porta.startsWith(QLatin1String("/dev/")) || porta.size() <= 5) {
        return false;
    }
    for (const QChar c : porta) {
        if (c.isSpace() || !c.isPrint()) {
            return false;
        }
    }
    return !porta.contains(QLatin1String(".."));
}

bool InteiroDoTexto(const QString &texto, int &valor)
{
    bool ok = false;
    const int v = texto.trimmed().toInt(&ok);
    if (ok) {
        valor = v;
    }
    return ok;
}

QString MensagemInteiroInvalido(const QString &texto)
{
    return QStringLiteral("'%1' não é um número inteiro válido").arg(texto);
}

void ExigirValida(TAbaConfiguracao &aba)
{
    QString erro;
    QWidget *foco = nullptr;
    if (!aba.Validar(erro, foco)) {
        throw Exception(erro);
    }
}

std::function<QString(QWidget *, const QString &)> EscolherPasta = [](QWidget *parent, const QString &titulo) {
    return QFileDialog::getExistingDirectory(parent, titulo);
};

std::function<QString(QWidget *, const QString &, const QString &)> EscolherArquivo =
    [](QWidget *parent, const QString &titulo, const QString &filtro) {
        return QFileDialog::getOpenFileName(parent, titulo, QString(), filtro);
    };

QLineEdit *CampoTexto(QWidget *parent, const char *nome, bool manterCaixa, bool mascarado)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(nome));
    if (!manterCaixa) {
        EditEx_MakeUpperCase(e);
    }
    if (mascarado) {
        e->setEchoMode(QLineEdit::Password);
    }
    return e;
}

QComboBox *Lista(QWidget *parent, const char *nome, const QStringList &itens)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(nome));
    c->addItems(itens);
    return c;
}

QSpinBox *Spin(QWidget *parent, const char *nome, int minimo, int maximo)
{
    auto *s = new QSpinBox(parent);
    s->setObjectName(QString::fromLatin1(nome));
    s->setRange(minimo, maximo);
    return s;
}

void Posicao(QComboBox *combo, int posicao)
{
    combo->setCurrentIndex(posicao >= 0 && posicao < combo->count() ? posicao : -1);
}

} // namespace ConfigDispositivos

namespace {

bool UfraConfigImpressora_Em(int codigo, std::initializer_list<int> codigos)
{
    return std::find(codigos.begin(), codigos.end(), codigo) != codigos.end();
}

} // namespace

TfraConfigImpressora::TfraConfigImpressora(QWidget *parent) : TAbaConfiguracao(parent)
{
    setObjectName(QStringLiteral("tsMiniImpressora"));
    setWindowTitle(QStringLiteral("MINI-IMPRESSORA"));
    auto *form = new QFormLayout(this);

    cbFabricante = new TComboBoxEx2(this);
    cbFabricante->setObjectName(QStringLiteral("cbFabricante"));
    cbFabricante->SetAutoDrop(false);
    cbFabricante->SetItems(ConfigDispositivos::ModelosImpressora());
    cbImpressora = new QComboBox(this);
    cbImpressora->setObjectName(QStringLiteral("cbImpressora"));
    cbPorta = new QComboBox(this);
    cbPorta->setObjectName(QStringLiteral("cbPorta"));
    // Besides the device files listed, a network printer's port or another device file is typed.
    cbPorta->setEditable(true);
    cbPorta->setInsertPolicy(QComboBox::NoInsert);
    cbPorta->lineEdit()->setPlaceholderText(QStringLiteral("tcp:host:porta ou /dev/..."));
    cbBaudRate = new QComboBox(this);
    cbBaudRate->setObjectName(QStringLiteral("cbBaudRate"));
    cbBaudRate->addItems(ConfigDispositivos::Bauds());
    edtMensagem = ConfigDispositivos::CampoTexto(this, "edtMensagem");
    cbBaixaAutomatica = new QCheckBox(QStringLiteral("Baixa automatica de valores"), this);
    cbBaixaAutomatica->setObjectName(QStringLiteral("cbBaixaAutomatica"));
    cbImpComprovante = new QCheckBox(QStringLiteral("Imprimir Comprovante sem Confirmação"), this);
    cbImpComprovante->setObjectName(QStringLiteral("cbImpComprovante"));
    cbPreVisualizarCFeNFCe = new QCheckBox(QStringLiteral("Pré-Visualizar Impressão de CF-e/NFC-e"), this);
    cbPreVisualizarCFeNFCe->setObjectName(QStringLiteral("cbPreVisualizarCFeNFCe"));

    form->addRow(QStringLiteral("Fabricante"), cbFabricante);
    form->addRow(QStringLiteral("Impressora"), cbImpressora);
    form->addRow(QStringLiteral("Porta"), cbPorta);
    form->addRow(QStringLiteral("Baud rate"), cbBaudRate);
    form->addRow(QStringLiteral("Mensagem promocional"), edtMensagem);
    form->addRow(cbBaixaAutomatica);
    form->addRow(cbImpComprovante);
    form->addRow(cbPreVisualizarCFeNFCe);

    connect(cbFabricante, &QComboBox::currentIndexChanged, this,
            Protegido(this, "cbFabricanteChange", [this] { cbFabricanteChange(); }));
}

int TfraConfigImpressora::codigoFabricante() const
{
    int codigo = 3;
    return ConfigDispositivos::InteiroDoTexto(BracketCode(cbFabricante->currentText()), codigo) ? codigo : 3;
}

void TfraConfigImpressora::cbFabricanteChange()
{
    const int codigo = codigoFabricante();
    cbPorta->setEnabled(UfraConfigImpressora_Em(codigo, {0, 1, 4, 5, 7, 8}));
    const bool spooler = UfraConfigImpressora_Em(codigo, {2, 6});
    cbImpressora->setEnabled(spooler);
    cbImpressora->clear();
    cbImpressora->addItems(ConfigDispositivos::Impressoras(codigo));
    cbBaudRate->setEnabled(UfraConfigImpressora_Em(codigo, {1, 5}));
    cbPreVisualizarCFeNFCe->setEnabled(spooler);
    if (!spooler) {
        cbPreVisualizarCFeNFCe->setChecked(false);
    }
}

void TfraConfigImpressora::Carregar()
{
    TConfigIni *ini = TConfigIni::GetInstance();
    TMiniImpressora *mini = ini->MiniImpressora();
    // The fresh file's "COM0" is no port here: nothing is chosen until the user picks or types one.
    const QString porta = mini->Porta() == UfraConfigImpressora_SemPorta ? QString() : mini->Porta();
    ConfigDispositivos::CarregarPorta(cbPorta, ConfigDispositivos::Portas(false), porta);
    cbPorta->setCurrentText(porta);
    {
        const QSignalBlocker bloqueio(cbFabricante);
        cbFabricante->SetIndexByCode(mini->Fabricante(), 0);
    }
    cbFabricanteChange();
    cbImpressora->setCurrentIndex(
        cbImpressora->findText(mini->Impressora(), Qt::MatchFixedString | Qt::MatchCaseSensitive));
    cbBaudRate->setCurrentIndex(cbBaudRate->findText(QString::number(mini->BaudRate())));
    edtMensagem->setText(mini->Mensagem());
    cbBaixaAutomatica->setChecked(ini->BaixaAutomatica());
    cbImpComprovante->setChecked(ini->ImpComprovante());
    cbPreVisualizarCFeNFCe->setChecked(ini->PreVisualizarCFeNFCe());
}

bool TfraConfigImpressora::Validar(QString &erro, QWidget *&foco)
{
    // A printer that talks through a port needs one this workstation has.
    if (cbPorta->isEnabled() && !ConfigDispositivos::PortaValida(cbPorta->currentText()) &&
        !UfraConfigImpressora_PortaDeRede(cbPorta->currentText())) {
        erro = QStringLiteral("Selecione a porta da mini-impressora.");
        foco = cbPorta;
        return false;
    }
    int baud = 0;
    // A disabled, empty baud list keeps the stored rate (see Gravar): the user could not fix it.
    if ((cbBaudRate->isEnabled() || cbBaudRate->currentIndex() >= 0) &&
        !ConfigDispositivos::InteiroDoTexto(cbBaudRate->currentText(), baud)) {
        erro = ConfigDispositivos::MensagemInteiroInvalido(cbBaudRate->currentText());
        foco = cbBaudRate;
        return false;
    }
    return true;
}

void TfraConfigImpressora::Gravar()
{
    ConfigDispositivos::ExigirValida(*this);
    TConfigIni *ini = TConfigIni::GetInstance();
    TMiniImpressora *mini = ini->MiniImpressora();
    mini->SetPorta(cbPorta->currentText());
    mini->SetFabricante(codigoFabricante());
    mini->SetImpressora(cbImpressora->currentText());
    int baud = 0;
    if (ConfigDispositivos::InteiroDoTexto(cbBaudRate->currentText(), baud)) {
        mini->SetBaudRate(baud);
    }
    mini->SetMensagem(edtMensagem->text());
    ini->SetBaixaAutomatica(cbBaixaAutomatica->isChecked());
    ini->SetImpComprovante(cbImpComprovante->isChecked());
    ini->SetPreVisualizarCFeNFCe(cbPreVisualizarCFeNFCe->isChecked());
}
